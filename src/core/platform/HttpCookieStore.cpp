/*
 * Parses Set-Cookie header values against the request URL into THttpCookie records, keeps them in
 * the store's vector and builds the Cookie header for later requests. Store splits the header at
 * ';', reads the name=value pair and its attributes, settles domain, path and expiry, then
 * replaces a twin with the same name, domain and path, or appends within the per-store and
 * process-wide limits. HeaderFor filters the kept cookies by expiry, scheme, domain and path.
 * Every cookie held by any store is counted in one atomic total: appending adds to it, and
 * erasing, Clear or destruction subtract.
 */
#include "platform/HttpCookieStore.h"

#include <atomic>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/AsciiText.h"

namespace skimbolt {

namespace {

using Clock = std::chrono::system_clock;

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::string path;    // "/" when empty
};

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SplitUrl(std::string_view url, UrlParts &parts) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  parts.scheme = LowerAsciiText(url.substr(0, colon));
  if (parts.scheme != "http" && parts.scheme != "https") return false;
  std::string_view rest = url.substr(colon + 3);
  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    authority = authority.substr(0, close + 1);
  } else if (const auto port = authority.find(':'); port != std::string_view::npos) {
    authority = authority.substr(0, port);
  }
  if (authority.empty()) return false;
  parts.host = LowerAsciiText(authority);
  const auto pathEnd = rest.find_first_of("?#");
  parts.path = std::string(rest.substr(0, pathEnd));
  if (parts.path.empty() || parts.path.front() != '/') parts.path.assign(1, '/');
  return true;
}

// Bracketed hosts, and hosts made only of digits and dots, are taken as IP addresses. Such a host
// can match a cookie domain only by being equal to it.
bool IsIpAddress(std::string_view host) {
  if (!host.empty() && host.front() == '[') return true;
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return c == '.' || std::isdigit(static_cast<unsigned char>(c));
  });
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  if (IsIpAddress(host)) return false;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// A prefix counts only on a '/' boundary. "/docs/x" matches "/docs", "/docsx" does not, and any
// path matches a cookie path ending in '/'.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath == cookiePath) return true;
  if (!requestPath.starts_with(cookiePath)) return false;
  return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// Drops the last segment: "/a/b" gives "/a", while "/a" or a path without '/' gives "/".
std::string DefaultPath(std::string_view requestPath) {
  const auto last = requestPath.rfind('/');
  if (last == std::string_view::npos || last == 0) return "/";
  return std::string(requestPath.substr(0, last));
}

constexpr const char *kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr const char *kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char *kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Lenient cookie date: the tokens are searched for a time (h:m:s), a day of the
// month, a month name and a year, in any order, as browsers do.
std::optional<Clock::time_point> ParseCookieDate(std::string_view text) {
  // -1 marks a field not found yet. Each field takes the first token that fits, so later tokens of
  // the same kind are ignored.
  int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != ':') ++i;
    std::size_t j = i;
    while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == ':')) ++j;
    const std::string token(text.substr(i, j - i));
    i = j;
    if (token.empty()) continue;
    int h, m, s;
    char tail;
    // Matching exactly three conversions rejects a token with trailing characters, since the %c
    // would then match too.
    if (hour < 0 && std::sscanf(token.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) == 3) {
      hour = h;
      minute = m;
      second = s;
      continue;
    }
    const bool numeric = std::all_of(token.begin(), token.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    // One- or two-digit numbers fill the day first, so in "21 Oct 15" the "15" becomes the year
    // only because the day is already set. Two-digit years below 70 map to 20xx and the rest to
    // 19xx, so "15" gives 2015.
    if (numeric && token.size() <= 2 && day < 0) {
      day = std::stoi(token);
      continue;
    }
    if (month < 0 && token.size() >= 3) {
      const std::string prefix = LowerAsciiText(token.substr(0, 3));
      bool found = false;
      for (int k = 0; k < 12; ++k) {
        if (prefix == kMonths[k]) {
          month = k;
          found = true;
        }
      }
      if (found) continue;
    }
    if (numeric && (token.size() == 2 || token.size() == 4) && year < 0) {
      year = std::stoi(token);
      if (token.size() == 2) year += year < 70 ? 2000 : 1900;
    }
  }
  // Time, day, month and a year of at least 1601 are all required. Otherwise the date is
  // discarded, and Store then keeps no expiry from Expires.
  if (hour < 0 || day < 1 || day > 31 || month < 0 || year < 1601 || hour > 23 || minute > 59 ||
      second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return Clock::from_time_t(timegm(&tm));
}

// Formats in GMT as "Wed, 21 Oct 2015 07:28:00 GMT". That is the shape ParseCookieDate reads back
// as day 21, month index 9, year 2015 and the time 07:28:00.
std::string HttpDate(Clock::time_point when) {
  const std::time_t t = Clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[tm.tm_wday % 7],
                tm.tm_mday, kMonthNames[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return buffer;
}

// Cookies held by every store of the process.
std::atomic<std::size_t> gTotalCookies{0};

// Counts one more cookie unless the process holds `limit` already.
bool ReserveTotal(std::size_t limit) {
  // Retries from the freshly loaded count when another thread changes it, so concurrent stores
  // never push the total past the limit.
  std::size_t held = gTotalCookies.load();
  while (held < limit)
    if (gTotalCookies.compare_exchange_weak(held, held + 1)) return true;
  return false;
}

}  // namespace

std::optional<THttpCookie> THttpCookieStore::Store(std::string_view setCookieValue,
                                                   std::string_view requestUrl, Clock::time_point now) {
  UrlParts url;
  if (!SplitUrl(requestUrl, url)) return std::nullopt;

  std::vector<std::string_view> pieces;
  // Using <= gives at least one piece even for an empty header, so front() below is always valid.
  // A trailing ';' yields an empty piece, which then matches no attribute.
  for (std::size_t start = 0; start <= setCookieValue.size();) {
    const auto semi = setCookieValue.find(';', start);
    const auto end = semi == std::string_view::npos ? setCookieValue.size() : semi;
    pieces.push_back(setCookieValue.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view pair = pieces.front();
  const auto equal = pair.find('=');
  if (equal == std::string_view::npos) return std::nullopt;
  THttpCookie cookie;
  cookie.Name = std::string(Trim(pair.substr(0, equal)));
  cookie.Value = std::string(Trim(pair.substr(equal + 1)));
  if (cookie.Name.empty()) return std::nullopt;

  std::optional<Clock::time_point> expires;
  std::optional<long long> maxAge;
  std::string expiresText;
  std::string domain;
  std::string path;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const std::string_view attribute = Trim(pieces[k]);
    const auto eq = attribute.find('=');
    const std::string name = LowerAsciiText(Trim(attribute.substr(0, eq)));
    // An attribute without '=' gets an empty value. This is how Secure and HttpOnly are seen.
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
    if (name == "expires") {
      expiresText = std::string(value);
      expires = ParseCookieDate(value);
    } else if (name == "max-age") {
      const std::string digits(value);
      char *end = nullptr;
      const long long seconds = std::strtoll(digits.c_str(), &end, 10);
      // Max-Age is accepted only when the whole value parses as a base-10 number. Otherwise the
      // attribute is ignored as if absent.
      if (!digits.empty() && end && *end == '\0') maxAge = seconds;
    } else if (name == "domain") {
      domain = LowerAsciiText(value);
      while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    } else if (name == "path") {
      path = std::string(value);
    } else if (name == "secure") {
      cookie.Secure = true;
    } else if (name == "httponly") {
      cookie.HttpOnly = true;
    }
  }

  if (domain.empty()) {
    cookie.Domain = url.host;
    cookie.HostOnly = true;
  } else {
    if (!DomainMatches(url.host, domain)) return std::nullopt;
    // A bare top-level name may only be set by that very host.
    if (domain.find('.') == std::string::npos && domain != url.host) return std::nullopt;
    cookie.Domain = domain;
    cookie.HostOnly = false;
  }
  // A Path not starting with '/' falls back to the directory of the request path.
  cookie.Path = !path.empty() && path.front() == '/' ? path : DefaultPath(url.path);

  if (maxAge) {
    // A zero or negative Max-Age sets an expiry far in the past, so the check below drops the
    // cookie at once and deletes its twin. A positive one counts from now, capped at
    // 400*24*3600*100 seconds.
    const long long bounded = std::clamp<long long>(*maxAge, -1, 400LL * 24 * 3600 * 100);
    cookie.Expires = bounded <= 0 ? Clock::time_point::min() + std::chrono::hours(1)
                                  : now + std::chrono::seconds(bounded);
    cookie.ExpiresText = bounded <= 0 ? HttpDate(Clock::from_time_t(0)) : HttpDate(*cookie.Expires);
  } else if (!expiresText.empty()) {
    cookie.ExpiresText = expiresText;
    cookie.Expires = expires;
  }

  const auto twin = std::find_if(cookies_.begin(), cookies_.end(), [&](const THttpCookie &c) {
    return c.Name == cookie.Name && c.Domain == cookie.Domain && c.Path == cookie.Path;
  });
  // An already expired cookie never joins the store. It only removes a twin and gives back that
  // twin's share of the process total.
  if (cookie.Expires && *cookie.Expires <= now) {
    if (twin != cookies_.end()) {
      cookies_.erase(twin);
      gTotalCookies.fetch_sub(1);
    }
    return std::nullopt;
  }
  // A replacement keeps the twin's position and does not change either count, so it passes even
  // when the limits are full.
  if (twin != cookies_.end()) {
    *twin = cookie;
    return cookie;
  }
  // The per-store limit is checked first, so ReserveTotal adds to the process count only when the
  // cookie will really be appended.
  if (cookies_.size() >= maxCookies_ || !ReserveTotal(maxTotal_)) {
    ++refused_;
    return std::nullopt;
  }
  cookies_.push_back(cookie);
  return cookie;
}

// Gives back this store's cookies to the process-wide count. Clear does the same before emptying
// the vector.
THttpCookieStore::~THttpCookieStore() { gTotalCookies.fetch_sub(cookies_.size()); }

void THttpCookieStore::Clear() {
  gTotalCookies.fetch_sub(cookies_.size());
  cookies_.clear();
}

std::size_t THttpCookieStore::TotalCookies() noexcept { return gTotalCookies.load(); }

std::string THttpCookieStore::HeaderFor(std::string_view requestUrl, Clock::time_point now) const {
  UrlParts url;
  if (!SplitUrl(requestUrl, url)) return {};
  std::vector<const THttpCookie *> chosen;
  for (const THttpCookie &c : cookies_) {
    if (c.Expires && *c.Expires <= now) continue;
    if (c.Secure && url.scheme != "https") continue;
    // A host-only cookie needs the exact host. A domain cookie also goes to subdomains.
    if (c.HostOnly ? url.host != c.Domain : !DomainMatches(url.host, c.Domain)) continue;
    if (!PathMatches(url.path, c.Path)) continue;
    chosen.push_back(&c);
  }
  // A stable sort keeps the store's order among cookies whose paths are equally long.
  std::stable_sort(chosen.begin(), chosen.end(), [](const THttpCookie *a, const THttpCookie *b) {
    return a->Path.size() > b->Path.size();
  });
  std::string header;
  for (const THttpCookie *c : chosen) {
    if (!header.empty()) header += "; ";
    header += c->Name + "=" + c->Value;
  }
  return header;
}

}  // namespace skimbolt
