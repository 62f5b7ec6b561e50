/*
 * Serves each loopback connection by reading its requests one after another and handing each one
 * to the handler registered for its exact path, or answering an empty 404 when there is none. A
 * mutex guards the handler map: each handler is copied out under the lock and run outside it.
 * Every GET is counted, whatever its path. The connection ends when a handler returns false, when
 * the request asks to close, or when reading fails.
 */
#include "HostileServer.h"

namespace skimbolt::hostile {

using loopback::LoopbackRequest;
using loopback::LoopbackStream;
using loopback::Millis;
using loopback::ReadOutcome;

// Port 0 is handed to the loopback server; Url and Port read back the port it reports.
THostileServer::THostileServer(std::string address)
    : server_(std::make_unique<loopback::LoopbackServer>(std::move(address), 0,
                                                         [this](LoopbackStream &stream) { Serve(stream); })) {}

// Stops the server while the handler map and the counter still exist.
THostileServer::~THostileServer() { server_->Stop(); }

// A second call for the same path replaces the handler.
void THostileServer::On(const std::string &path, TPageHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void THostileServer::Html(const std::string &path, std::string body, std::string extraHeaders) {
  On(path, [body = std::move(body), extraHeaders = std::move(extraHeaders)](const LoopbackRequest &request,
                                                                             LoopbackStream &stream) {
    return SendPage(request, stream, body, extraHeaders);
  });
}

std::string THostileServer::Url(const std::string &path) const {
  return "http://" + server_->Address() + ":" + std::to_string(server_->Port()) + path;
}

bool THostileServer::SendPage(const LoopbackRequest &request, LoopbackStream &stream, std::string_view body,
                              std::string_view extraHeaders) {
  // For a 13-byte body the head carries Content-Length: 13. Each extra header line must end with
  // CRLF, since the blank line follows directly.
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\n" + std::string(extraHeaders) + "\r\n";
  if (request.method == "HEAD") return stream.WriteAll(head);
  return stream.WriteAll(head) && stream.WriteAll(body);
}

void THostileServer::Serve(LoopbackStream &stream) {
  std::string pending;
  for (;;) {
    LoopbackRequest request;
    // Any outcome other than Ok, such as a closed peer or no request within the 30000 ms, ends the
    // connection.
    if (loopback::ReadRequest(stream, pending, request, Millis(30000)) != ReadOutcome::Ok) return;
    if (request.method == "GET") ++gets_;
    TPageHandler handler;
    {
      std::lock_guard lock(mutex_);
      // Exact path lookup; a path with no handler falls through to the 404 below.
      const auto found = handlers_.find(request.Path());
      if (found != handlers_.end()) handler = found->second;
    }
    bool keep = false;
    if (handler) {
      keep = handler(request, stream);
    } else {
      keep = stream.WriteAll("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 0\r\n\r\n");
    }
    if (!keep || request.WantsClose()) return;
  }
}

}  // namespace skimbolt::hostile
