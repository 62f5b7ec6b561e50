#include "crawl/SiteWalkerProxyOptions.h"

#include "config/Options.h"
#include "platform/AsciiText.h"

namespace skimbolt {

TSiteWalkerProxyOptions TSiteWalkerProxyOptions::FromOptions(const TOptions &options) {
  TSiteWalkerProxyOptions proxy;
  proxy.UseProxy = options.GetBool("ProxyUse");
  proxy.BasicAuthentication = options.GetBool("ProxyBasicAuthentication");
  proxy.Password = options.GetString("ProxyPassword");
  proxy.Port = options.GetInt("ProxyPort");
  proxy.Server = options.GetString("ProxyServer");
  proxy.UserName = options.GetString("ProxyUserName");
  return proxy;
}

std::string TSiteWalkerProxyOptions::ShownAddress() const {
  std::string host = Server;
  const std::size_t scheme = host.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t at = host.rfind('@');
  if (at != std::string::npos && at >= start) host.erase(start, at + 1 - start);
  return host + ":" + std::to_string(Port);
}

bool TSiteWalkerProxyOptions::SendsCredentialsInClear() const {
  return UseProxy && BasicAuthentication && !Server.empty() && !StartsWithNoCaseAscii(Server, "https://");
}

}  // namespace skimbolt
