#include "crawl/PlainLink.h"

namespace skimbolt {

namespace {

// Bytes a plain link may hold after the prefix: printable ASCII without the
// query and fragment marks and without ":" (which could make the link a scheme
// of its own, refused and counted on the general path).
bool PlainByte(unsigned char ch) noexcept { return ch > 0x20 && ch < 0x7F && ch != '?' && ch != '#' && ch != ':'; }

bool AllPlain(std::string_view text) noexcept {
  for (const char ch : text)
    if (!PlainByte(static_cast<unsigned char>(ch))) return false;
  return true;
}

}  // namespace

TPlainLinkBase::TPlainLinkBase(const TURI &base) {
  if (!base.IsValid() || (base.Protocol != "http" && base.Protocol != "https") || !base.UserName.empty() ||
      !base.Password.empty() || base.Host.empty())
    return;
  Prefix = base.GetPrefix();
  Directory = base.Path.empty() ? std::string_view("/") : std::string_view(base.Path);
}

bool PlainLinkFullURL(std::string_view link, const TPlainLinkBase &base, std::string &full) {
  if (!base.Usable() || link.empty()) return false;
  const std::string_view prefix = base.Prefix;
  if (link.size() > prefix.size() && link.starts_with(prefix) && link[prefix.size()] == '/') {
    if (!AllPlain(link.substr(prefix.size()))) return false;
    full.assign(link);
    return true;
  }
  // Relative: no leading dot ("./", "../" are climbed on the general path).
  if (link.front() == '.' || !AllPlain(link)) return false;
  full.assign(prefix);
  if (link.front() != '/') full += base.Directory;
  full += link;
  return true;
}

}  // namespace skimbolt
