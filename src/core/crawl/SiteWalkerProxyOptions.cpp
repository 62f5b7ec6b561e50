#include "crawl/SiteWalkerProxyOptions.h"

#include "config/Options.h"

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

}  // namespace skimbolt
