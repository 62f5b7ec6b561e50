// A thin libcurl wrapper for checking the test web from the client side.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>
#include <vector>

namespace skimbolt::loopback {

struct FetchOptions {
  bool head = false;
  bool decode = false;          // let curl undo gzip/deflate (it then offers them)
  std::string acceptEncoding;   // an explicit Accept-Encoding header otherwise
  std::string userAgent;
  std::string referer;
  std::string cookie;           // an explicit Cookie header
  bool follow = false;
  long timeoutMs = 10000;
  bool verifyPeer = false;
  std::string caFile;
  std::string proxy;            // "http://127.0.0.1:port"
  std::string proxyCredentials;  // "user:password"
  bool tunnel = false;          // CONNECT through the proxy
};

struct FetchResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  long connectStatus = 0;  // the proxy's answer to CONNECT
  long newConnections = 0;
  std::string body;
  std::string headers;  // raw header blocks, every response when redirected
  std::string effectiveUrl;
  // Value of the last header of that name (case-insensitive), empty when absent.
  std::string Header(std::string_view name) const;
};

// One curl handle: its connections and cookies live across Fetch calls.
class CurlSession {
 public:
  explicit CurlSession(bool cookies = false);
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;
  FetchResult Fetch(const std::string& url, const FetchOptions& options = {});

 private:
  CURL* handle_;
};

FetchResult Fetch(const std::string& url, const FetchOptions& options = {});

}  // namespace skimbolt::loopback
