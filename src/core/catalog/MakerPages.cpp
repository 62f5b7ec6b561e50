/*
 * Builds addresses on the maker's server and expands the '$' marker in an address into a tracking
 * query. HardwarePageAddress yields an address that ends in '$', and DecorateLink replaces each
 * '$' with a query whose campaign and content values are percent-encoded.
 */
#include "catalog/MakerPages.h"

namespace skimbolt {
namespace {
constexpr std::string_view kTrackingHead{"?utm_source=Skimbolt1&utm_medium=software&utm_campaign="};
constexpr std::string_view kHardwarePath{"/doc/skimbolt/system-requirements/hardware.html$"};

bool IsPlain(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '-' || c == '.';
}

// Each byte outside the plain set becomes '%' followed by two upper-case hex digits, so a space
// becomes "%20".
void AppendEncoded(std::string &out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsPlain(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}
}  // namespace

std::string HardwarePageAddress(int language) {
  std::string out(MakerHost);
  // Any language other than 1 gives the English path.
  out += language == 1 ? "/fr" : "/en";
  out += kHardwarePath;
  return out;
}

std::string DecorateLink(std::string_view address, std::string_view component) {
  // The query is built once and copied at each '$', so an address without a '$' comes back
  // unchanged.
  std::string query(kTrackingHead);
  AppendEncoded(query, LinkCampaignWord);
  query += "_Edition&utm_content=CTRL_";
  AppendEncoded(query, component);

  std::string out;
  out.reserve(address.size() + query.size());
  for (const char ch : address) {
    if (ch == '$')
      out += query;
    else
      out += ch;
  }
  return out;
}

}  // namespace skimbolt
