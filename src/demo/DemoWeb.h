#pragma once
// The bundled demo web: a few small static sites, each served on its own
// loopback address, described by a manifest (data/demo/manifest.txt) so that
// no page needs code. Both programs start it for their --demo run (the
// command-line program walks it and stops it; the desktop program opens it
// as the session and stops it at exit).
//
// Each site is a cpp-httplib server bound to its own address (the system
// picks the port), answering GET and HEAD from the bundled data: status,
// Content-Type, Content-Length and Location, one request per connection
// (every answer closes it). Each server's accept loop runs on a platform
// worker thread that never calls the main thread; the server keeps a small
// pool of request threads of its own. Stop ends them and waits.
// It binds only to addresses inside 127.0.0.0/8.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DemoManifest.h"

namespace httplib {
struct Response;
}

namespace skimbolt::demo {

// One answer of the demo web, before it is put on the wire.
struct TDemoAnswer {
  int Status = 404;
  std::string MediaType;  // empty: no Content-Type header
  std::string Location;   // empty: no Location header
  std::string Body;
};

class TDemoWeb {
 public:
  // Reads a file of the demo folder by its relative path; empty when absent.
  using TFileSource = std::function<std::string(std::string_view)>;

  // Binds every site of the manifest (the system picks each port) and starts
  // serving. Throws EDemoWeb when a body file is missing or an address
  // cannot be bound.
  TDemoWeb(TDemoManifest manifest, TFileSource files);
  ~TDemoWeb();
  TDemoWeb(const TDemoWeb &) = delete;
  TDemoWeb &operator=(const TDemoWeb &) = delete;

  // The demo web bundled with the program (data/demo/).
  static std::unique_ptr<TDemoWeb> StartBundled();

  // Stops accepting, closes every connection and waits for the thread. Idempotent.
  void Stop();

  const TDemoManifest &Manifest() const noexcept { return manifest_; }
  // "http://127.0.0.2:40123" (no trailing slash); throws EDemoWeb for an unknown site.
  std::string SiteBase(std::string_view site) const;
  std::uint16_t SitePort(std::string_view site) const;
  // The full URL of the manifest's start page.
  std::string StartUrl() const;
  // Requests answered so far (any status).
  std::size_t RequestCount() const noexcept { return requests_.load(); }

  // The answer to `method` and `target` on `site`: the manifest's page (with
  // {{site:NAME}} filled in), 404 for an unknown path, 405 for a method other
  // than GET and HEAD (HEAD gets the body too: the wire drops it).
  TDemoAnswer Answer(std::string_view site, std::string_view method, std::string_view target) const;

 private:
  struct TListener;
  class TServeThread;

  std::string Expand(std::string_view text) const;
  // Answers one request of `site` on the server's request thread.
  void Serve(const std::string &site, const std::string &method, const std::string &target,
             httplib::Response &response) const;

  TDemoManifest manifest_;
  std::vector<std::string> bodies_;  // raw body of every page, in manifest order
  std::vector<std::unique_ptr<TListener>> listeners_;
  mutable std::atomic<std::size_t> requests_{0};
};

}  // namespace skimbolt::demo
