// An in-process test web: several sites on loopback addresses (127.0.0.2,
// 127.0.0.3, ... or chosen ports of 127.0.0.1), https sites with a run-time
// self-signed certificate, and forward proxies. Everything stops in the destructor.
// No gtest here: benchmarks use it too.
//
// Typical use:
//   loopback::LoopbackWeb web;
//   auto& site = web.AddSite();
//   site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"/next\">next</a>"));
//   ... walk site.Url("/") ...
//   EXPECT_EQ(site.HeadCount("/"), 1u);
//
// Note for thread-budget tests: every server runs one accept thread plus one
// thread per open connection inside the test process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackProxy.h"
#include "LoopbackSite.h"
#include "LoopbackTls.h"

namespace skimbolt::loopback {

class LoopbackWeb {
 public:
  LoopbackWeb();
  ~LoopbackWeb();
  LoopbackWeb(const LoopbackWeb&) = delete;
  LoopbackWeb& operator=(const LoopbackWeb&) = delete;

  // Empty address: the next unused one of 127.0.0.2 ... 127.0.0.254. Port 0: ephemeral.
  LoopbackSite& AddSite(const std::string& address = {}, std::uint16_t port = 0);
  LoopbackSite& AddTlsSite(const std::string& address = {}, std::uint16_t port = 0);
  // Empty user name: a proxy that asks for no credentials.
  LoopbackProxy& AddProxy(const std::string& userName, const std::string& password,
                          const std::string& address = "127.0.0.1", std::uint16_t port = 0);

  std::size_t SiteCount() const { return sites_.size(); }
  LoopbackSite& Site(std::size_t index) { return *sites_.at(index); }
  // The certificate of the https sites (made by the first AddTlsSite); null before.
  const LoopbackCertificate* Certificate() const { return certificate_.get(); }

  // Stops every server; the records stay readable. Also run by the destructor.
  void Stop();

 private:
  std::string NextAddress();

  int nextHost_ = 2;
  std::unique_ptr<LoopbackCertificate> certificate_;
  std::vector<std::unique_ptr<LoopbackSite>> sites_;
  std::vector<std::unique_ptr<LoopbackProxy>> proxies_;
};

}  // namespace skimbolt::loopback
