#pragma once
// The proxy settings handed to one walker, taken from the global options
// each time the driver starts a walker.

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
};

}  // namespace skimbolt
