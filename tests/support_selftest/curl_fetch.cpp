/*
 * Wraps a libcurl easy handle to fetch one URL with the settings in FetchOptions and gathers
 * status, headers, body and connection facts into a FetchResult. curl_global_init runs once per
 * process, before the first handle is made. A CurlSession keeps one handle, so connections and
 * cookies carry over between its Fetch calls. The free Fetch makes a new session each time.
 */
#include "curl_fetch.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace skimbolt::loopback {

namespace {

size_t Append(char* data, size_t size, size_t count, void* target) {
  // This serves as the write callback for both the body and the headers. Returning fewer bytes
  // than curl handed over would make curl abort the transfer.
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void GlobalInitOnce() {
  // A function-local static runs the initialisation once, even across threads. A failure is
  // remembered, so every later call throws.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; }();
  if (!done) throw std::runtime_error("curl_global_init failed");
}

}  // namespace

std::string FetchResult::Header(std::string_view name) const {
  std::string found;
  std::size_t start = 0;
  while (start < headers.size()) {
    std::size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string_view line(headers.data() + start, end - start);
    start = end + 1;
    auto colon = line.find(':');
    // Only lines whose first colon sits right after a name of the same length are compared. This
    // also skips lines without any colon, such as a status line.
    if (colon != name.size()) continue;
    bool same = std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (!same) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    // Later matches overwrite earlier ones, so after redirects the final response's header wins.
    // For example, "Content-Length: 17\r" gives "17".
    found = std::string(value);
  }
  return found;
}

CurlSession::CurlSession(bool cookies) {
  GlobalInitOnce();
  handle_ = curl_easy_init();
  if (handle_ == nullptr) throw std::runtime_error("curl_easy_init failed");
  // An empty cookie file name turns on curl's cookie engine without reading any file.
  if (cookies) curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, "");
}

CurlSession::~CurlSession() { curl_easy_cleanup(handle_); }

FetchResult CurlSession::Fetch(const std::string& url, const FetchOptions& options) {
  FetchResult result;
  CURL* h = handle_;
  curl_slist* headers = nullptr;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Every option is set on each call because the handle keeps its options between transfers. For
  // example, HTTPGET undoes the NOBODY left over from an earlier HEAD.
  curl_easy_setopt(h, CURLOPT_NOBODY, options.head ? 1L : 0L);
  if (!options.head) curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, Append);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &result.headers);
  // An empty string makes curl offer every coding it supports; null turns that offer off.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, options.decode ? "" : nullptr);
  curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, options.decode ? 1L : 0L);
  if (!options.acceptEncoding.empty())
    headers = curl_slist_append(headers, ("Accept-Encoding: " + options.acceptEncoding).c_str());
  if (!options.cookie.empty()) headers = curl_slist_append(headers, ("Cookie: " + options.cookie).c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.empty() ? nullptr : options.userAgent.c_str());
  curl_easy_setopt(h, CURLOPT_REFERER, options.referer.empty() ? nullptr : options.referer.c_str());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options.follow ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, options.verifyPeer ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, options.verifyPeer ? 2L : 0L);
  curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.empty() ? nullptr : options.caFile.c_str());
  // An empty proxy string also overrides any proxy set in the environment.
  curl_easy_setopt(h, CURLOPT_PROXY, options.proxy.c_str());
  // An empty no-proxy list sends every host through the proxy, whatever the environment says.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "");
  // curl splits these credentials at the first colon, so the password may itself contain colons.
  curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, options.proxyCredentials.empty() ? nullptr : options.proxyCredentials.c_str());
  curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, options.tunnel ? 1L : 0L);

  result.code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &result.connectStatus);
  curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &result.newConnections);
  char* effective = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr)
    result.effectiveUrl = effective;
  // The handle still points at the header list, so it is detached before the list is freed.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  return result;
}

FetchResult Fetch(const std::string& url, const FetchOptions& options) {
  CurlSession session;
  return session.Fetch(url, options);
}

}  // namespace skimbolt::loopback
