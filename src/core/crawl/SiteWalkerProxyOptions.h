#pragma once
// The proxy settings handed to one walker, taken from the global options
// each time the driver starts a walker. The password is a secret: it goes to
// the HTTP client and nowhere else (no log line, no listing).

#include <cstdint>
#include <string>

namespace skimbolt {

class TOptions;

class TSiteWalkerProxyOptions {
 public:
  bool UseProxy = false;             // "ProxyUse"
  bool BasicAuthentication = false;  // "ProxyBasicAuthentication"
  std::string Password;              // "ProxyPassword"
  std::int32_t Port = 8080;          // "ProxyPort"
  std::string Server;                // "ProxyServer"
  std::string UserName;              // "ProxyUserName"

  static TSiteWalkerProxyOptions FromOptions(const TOptions &options);

  // A proxy is used with basic authentication and reached over plain HTTP
  // (its address does not name "https"): the user name and password cross
  // the network readable by anyone on the way.
  bool SendsCredentialsInClear() const;
  // "server:port" for a log line, without any "user:password@" written
  // into the server's address.
  std::string ShownAddress() const;
};

}  // namespace skimbolt
