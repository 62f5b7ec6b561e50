/*
 * Creates loopback sites, https sites and proxies, and owns each through a unique_ptr, so the
 * references it returns stay valid as the vectors grow. Plain sites get a null TLS context. All
 * https sites share one certificate, made on the first AddTlsSite call.
 */
#include "LoopbackWeb.h"

#include <stdexcept>

namespace skimbolt::loopback {

LoopbackWeb::LoopbackWeb() = default;

// Members are then destroyed in reverse order: proxies, then sites, and last the certificate whose
// context the https sites hold.
LoopbackWeb::~LoopbackWeb() { Stop(); }

void LoopbackWeb::Stop() {
  // Proxies first: they may be relaying to a site.
  for (auto& proxy : proxies_) proxy->Stop();
  for (auto& site : sites_) site->Stop();
}

std::string LoopbackWeb::NextAddress() {
  if (nextHost_ > 254) throw std::runtime_error("loopback web: no loopback address left");
  return "127.0.0." + std::to_string(nextHost_++);
}

LoopbackSite& LoopbackWeb::AddSite(const std::string& address, std::uint16_t port) {
  sites_.push_back(std::make_unique<LoopbackSite>(address.empty() ? NextAddress() : address, port, nullptr));
  return *sites_.back();
}

LoopbackSite& LoopbackWeb::AddTlsSite(const std::string& address, std::uint16_t port) {
  if (!certificate_) {
    // One certificate naming every loopback host serves all https sites.
    std::vector<std::string> addresses;
    for (int host = 1; host <= 254; ++host) addresses.push_back("127.0.0." + std::to_string(host));
    certificate_ = std::make_unique<LoopbackCertificate>(addresses);
  }
  sites_.push_back(std::make_unique<LoopbackSite>(address.empty() ? NextAddress() : address, port,
                                                  certificate_->ServerContext()));
  return *sites_.back();
}

LoopbackProxy& LoopbackWeb::AddProxy(const std::string& userName, const std::string& password,
                                     const std::string& address, std::uint16_t port) {
  proxies_.push_back(std::make_unique<LoopbackProxy>(address, port, userName, password));
  return *proxies_.back();
}

}  // namespace skimbolt::loopback
