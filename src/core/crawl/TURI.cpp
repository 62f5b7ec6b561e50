#include "crawl/TURI.h"

#include <cstddef>
#include <unordered_map>

#include "crawl/UriPath.h"
#include "platform/AsciiText.h"
#include "platform/RegExpr.h"

namespace skimbolt {

namespace {

// The first text the finder collects from its matches: over all matches in
// order, the whole match and then each group, skipping empty ones. (Later
// texts of the collection are never used, so the search stops here.)
std::string FirstCollectedText(TRegExpr &finder) {
  const int groups = finder.SubExprCount();
  do {
    for (int g = 0; g <= groups; ++g) {
      if (finder.MatchLen(g) > 0) return finder.Match(g);
    }
  } while (finder.ExecNext());
  return {};
}

// Engine objects of this thread, one per pattern text, so that resolving the
// links of a page neither translates nor compiles the finder and cleaner
// patterns again. Keyed by the text itself: an edited rule simply gets a new
// entry. A returned reference stays good until the next call.
TRegExpr &ThreadRegExpr(const std::string &pattern) {
  constexpr std::size_t kCapacity = 256;
  thread_local std::unordered_map<std::string, TRegExpr> engines;
  if (auto found = engines.find(pattern); found != engines.end()) return found->second;
  if (engines.size() >= kCapacity) engines.clear();
  return engines.emplace(pattern, TRegExpr(pattern)).first->second;
}

}  // namespace

TURI::TURI(std::string_view text) {
  Parse(text);
  if (Protocol.empty()) {
    std::string storage;
    const std::string_view cleaned = CleanText(text, storage);
    std::string withScheme(cleaned.starts_with("//") ? "http:" : "http://");
    withScheme += cleaned;
    Parse(withScheme);
  }
  // A scheme is case-insensitive: "HTTP://" is http, kept in its usual form.
  Protocol = LowerAsciiText(Protocol);
  if (Protocol != "http" && Protocol != "https") Protocol = "http";
  // Set here too: the walker measures page depths against its start URL's.
  PathDepth = PathDepthOf(Path);
}

TURI TURI::CreateResolved(std::string_view link, bool applyRedirectFinder, const TURI &base,
                          const std::vector<std::string> &finderPatterns,
                          const std::vector<std::string> &cleanerPatterns) {
  TURI uri;
  std::string storage;
  std::string_view rest = CleanText(link, storage);

  if (StartsWithNoCaseAscii(rest, "http://") || StartsWithNoCaseAscii(rest, "https://")) {
    uri.Parse(rest);
  } else {
    uri.SameSite = true;
    std::string_view dir = base.Path;
    while (rest.starts_with("../")) {
      dir = ParentPathOf(dir);
      rest.remove_prefix(3);
    }
    while (rest.starts_with("./")) rest.remove_prefix(2);
    if (rest.starts_with("/")) {
      dir = {};
    } else if (dir.empty()) {
      // A base without a path still has a root: never glue the link to the host.
      dir = "/";
    }
    std::string target = base.GetPrefix();
    target.reserve(target.size() + dir.size() + rest.size());
    target += dir;
    target += rest;
    uri.Parse(target);
  }

  if (applyRedirectFinder && !uri.Params.empty()) {
    for (std::size_t i = 0; i < finderPatterns.size(); ++i) {
      TRegExpr &finder = ThreadRegExpr(finderPatterns[i]);
      if (!finder.Exec(uri.Params)) continue;
      std::string found = FirstCollectedText(finder);
      if (!found.empty()) {
        if (i < cleanerPatterns.size()) {
          found = ThreadRegExpr(cleanerPatterns[i]).Replace(found, "", false);
        }
        if (!StartsWithNoCaseAscii(found, "http://") && !StartsWithNoCaseAscii(found, "https://")) {
          found.insert(0, "http://");
        }
        uri.Redirected = true;
        uri.Parse(found);
      }
      break;
    }
  }

  uri.Protocol = LowerAsciiText(uri.Protocol);
  if (base.Protocol == uri.Protocol && base.Host == uri.Host && base.Port == uri.Port) {
    uri.SameSite = true;
    uri.UserName = base.UserName;
    uri.Password = base.Password;
  }
  uri.PathDepth = PathDepthOf(uri.Path);
  return uri;
}

std::string TURI::GetPrefix() const {
  std::string out;
  out.reserve(Protocol.size() + UserName.size() + Password.size() + Host.size() + Port.size() + 6);
  out += Protocol;
  out += "://";
  if (!UserName.empty() || !Password.empty()) {
    out += UserName;
    out += ':';
    out += Password;
    out += '@';
  }
  out += Host;
  if (!Port.empty()) {
    out += ':';
    out += Port;
  }
  return out;
}

std::string TURI::GetSiteURL() const { return GetPrefix() + Path; }

std::string TURI::GetPageURL() const {
  std::string out = GetSiteURL();
  out += Document;
  return out;
}

std::string TURI::GetFullURL() const {
  std::string out = GetPageURL();
  if (!Params.empty()) {
    out += '?';
    out += Params;
  }
  return out;
}

bool TURI::HostHasDot() const noexcept { return Host.find('.') != std::string::npos; }

}  // namespace skimbolt
