#pragma once
// In-memory cookie store of one HTTP client: parses "Set-Cookie" answers, keeps
// the cookies for the client's lifetime and builds the "Cookie" request header.
// Matching follows the usual web rules: host-only or domain cookies (the domain
// must be the request host or one of its parent domains; an IP address matches
// only itself), path prefix on "/" boundaries, "Secure" only over https, expired
// cookies dropped ("Max-Age" wins over "Expires"). Not thread-safe: it belongs
// to one client, used from one thread.
//
// Limits: a store keeps at most MaxCookies() cookies, and all the stores of the
// process together at most MaxCookiesTotal() (a process-wide count, safe from
// any thread). A new cookie over either limit is refused and counted
// (Refused()); a cookie replacing its twin always passes.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

struct THttpCookie {
  std::string Name;
  std::string Value;
  std::string Domain;       // without a leading "."; the request host for host-only cookies
  std::string Path;         // "/" ... ; the default path of the request when absent
  std::string ExpiresText;  // as sent ("Expires" attribute, or the date given by "Max-Age"
                            // as an HTTP date); empty for a session cookie
  std::optional<std::chrono::system_clock::time_point> Expires;  // none: session cookie
  bool HostOnly = true;
  bool Secure = false;
  bool HttpOnly = false;
};

class THttpCookieStore {
 public:
  // Default limits: per store, and for every store of the process together.
  static constexpr std::size_t kDefaultMaxCookies = 300;
  static constexpr std::size_t kMaxCookiesTotal = 100000;

  explicit THttpCookieStore(std::size_t maxCookies = kDefaultMaxCookies, std::size_t maxTotal = kMaxCookiesTotal)
      : maxCookies_(maxCookies), maxTotal_(maxTotal) {}
  ~THttpCookieStore();
  THttpCookieStore(const THttpCookieStore &) = delete;
  THttpCookieStore &operator=(const THttpCookieStore &) = delete;

  // Parses one "Set-Cookie" header value received from `requestUrl` (absolute
  // http/https URL). Returns the cookie when it was accepted and stored (a cookie
  // replacing one of the same name, domain and path included; an already expired
  // one removes its twin and is not returned); none when refused (malformed,
  // foreign domain, unusable URL).
  std::optional<THttpCookie> Store(std::string_view setCookieValue, std::string_view requestUrl,
                                   std::chrono::system_clock::time_point now =
                                       std::chrono::system_clock::now());

  // The "Cookie" header value for a request to `requestUrl` ("a=1; b=2"), longer
  // paths first; empty when no cookie applies.
  std::string HeaderFor(std::string_view requestUrl,
                        std::chrono::system_clock::time_point now =
                            std::chrono::system_clock::now()) const;

  const std::vector<THttpCookie> &Cookies() const { return cookies_; }
  std::size_t Size() const { return cookies_.size(); }
  void Clear();

  std::size_t MaxCookies() const noexcept { return maxCookies_; }
  std::size_t MaxCookiesTotal() const noexcept { return maxTotal_; }
  void SetMaxCookies(std::size_t maxCookies) noexcept { maxCookies_ = maxCookies; }
  // New cookies refused by a limit since the store was made.
  std::size_t Refused() const noexcept { return refused_; }
  // Cookies held by every store of the process.
  static std::size_t TotalCookies() noexcept;

 private:
  std::vector<THttpCookie> cookies_;
  std::size_t maxCookies_;
  std::size_t maxTotal_;
  std::size_t refused_ = 0;
};

}  // namespace skimbolt
