// A forward HTTP proxy on loopback for the test web, with optional basic
// authentication. It forwards absolute-form requests ("GET http://127.0.0.2:8080/a
// HTTP/1.1") and tunnels CONNECT, and only ever to targets inside 127.0.0.0/8:
// any other target is refused with 403 before any connection or name lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackServer.h"

namespace skimbolt::loopback {

class LoopbackProxy {
 public:
  // Empty user name: no authentication asked.
  LoopbackProxy(const std::string& address, std::uint16_t port, std::string userName, std::string password);
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  const std::string& Address() const { return server_->Address(); }
  std::uint16_t Port() const { return server_->Port(); }
  std::string Url() const;  // "http://127.0.0.1:port"
  const std::string& UserName() const { return userName_; }
  const std::string& Password() const { return password_; }

  std::size_t ForwardedCount() const;    // requests handed to a loopback target (CONNECT included)
  std::size_t AuthRefusedCount() const;  // answered 407
  std::size_t TargetRefusedCount() const;  // answered 403: target outside loopback or not understood
  std::vector<LoopbackRequest> Requests() const;  // every request received, in order
  std::vector<std::string> ForwardedTargets() const;  // targets as received, of the forwarded ones
  void ClearRecords();

  void Stop() { server_->Stop(); }

 private:
  void Serve(LoopbackStream& client);
  bool Authorised(const LoopbackRequest& request) const;
  void Forward(LoopbackStream& client, const LoopbackRequest& request, const std::string& host,
               std::uint16_t port, const std::string& originTarget);
  void Tunnel(LoopbackStream& client, const std::string& host, std::uint16_t port);
  void Count(std::size_t& counter);

  std::string userName_;
  std::string password_;
  mutable std::mutex mutex_;
  std::size_t forwarded_ = 0;
  std::size_t authRefused_ = 0;
  std::size_t targetRefused_ = 0;
  std::vector<LoopbackRequest> requests_;
  std::vector<std::string> forwardedTargets_;
  std::unique_ptr<LoopbackServer> server_;  // last: stopped first
};

// "Basic " + base64("user:password").
std::string BasicCredentials(const std::string& userName, const std::string& password);

}  // namespace skimbolt::loopback
