#pragma once
// A loopback web server whose pages are written byte by byte by the test: each
// path has a handler that gets the request and the raw connection, so that it
// can send what no sound server would (an endless body, a cut header block, a
// trickle...). Unknown paths answer 404. Requests of one connection are served
// in turn until the peer or the handler closes it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "LoopbackServer.h"

namespace skimbolt::hostile {

// Returns false to close the connection after the answer.
using TPageHandler = std::function<bool(const loopback::LoopbackRequest &, loopback::LoopbackStream &)>;

class THostileServer {
 public:
  explicit THostileServer(std::string address = "127.0.0.1");
  ~THostileServer();

  // Handlers are set before the walk starts.
  void On(const std::string &path, TPageHandler handler);
  // An HTML page, answered in full (HEAD: headers only).
  void Html(const std::string &path, std::string body, std::string extraHeaders = {});

  std::string Url(const std::string &path) const;
  const std::string &Address() const { return server_->Address(); }
  std::uint16_t Port() const { return server_->Port(); }
  bool Sleep(loopback::Millis duration) { return server_->Sleep(duration); }
  // GET requests served (any path).
  int Gets() const { return gets_.load(); }

  // A complete answer of status 200 for `request` (HEAD: no body).
  static bool SendPage(const loopback::LoopbackRequest &request, loopback::LoopbackStream &stream,
                       std::string_view body, std::string_view extraHeaders = {});

 private:
  void Serve(loopback::LoopbackStream &stream);

  std::mutex mutex_;
  std::map<std::string, TPageHandler> handlers_;
  std::atomic<int> gets_{0};
  std::unique_ptr<loopback::LoopbackServer> server_;
};

}  // namespace skimbolt::hostile
