// One web site of the test web: a loopback server whose pages the test registers,
// and a record of every request it received. No gtest here: benchmarks use it too.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LoopbackServer.h"

namespace skimbolt::loopback {

enum class ContentCoding {
  Identity,
  Gzip,        // "gzip"
  Deflate,     // "deflate", zlib-wrapped as the HTTP standard says
  RawDeflate,  // "deflate" without the zlib wrapper, as some servers send it
};

// What a site answers for one path. HEAD gets the same status and headers without body.
struct LoopbackPage {
  int status = 200;
  std::string mediaType = "text/html";  // Content-Type; none is sent when empty
  std::string body;                     // before content coding
  std::vector<std::pair<std::string, std::string>> headers;  // further response headers
  std::string location;                 // Location header when not empty
  std::vector<std::string> cookies;     // one Set-Cookie header each
  ContentCoding coding = ContentCoding::Identity;  // applied whatever the client accepts
  Millis headerDelay{0};                // wait before anything is sent
  std::size_t trickleChunk = 0;         // > 0: body sent in pieces of that size...
  Millis trickleDelay{0};               // ...with this wait before each piece
  bool closeWithoutAnswer = false;      // after headerDelay, close the connection, sending nothing
  bool sendContentLength = true;        // false: no Content-Length, the body ends when the connection closes
  std::optional<std::uint64_t> announcedLength;  // Content-Length to announce instead of the real one;
                                                 // the connection is closed after the answer

  static LoopbackPage Html(std::string body);
  static LoopbackPage Typed(std::string mediaType, std::string body);
  static LoopbackPage Redirect(int status, std::string location);
  static LoopbackPage Status(int status);
};

class LoopbackSite {
 public:
  using Handler = std::function<LoopbackPage(const LoopbackRequest&)>;

  // Starts serving at once; `tls` (may be null) makes it an https site.
  LoopbackSite(const std::string& address, std::uint16_t port, SSL_CTX* tls);
  ~LoopbackSite();
  LoopbackSite(const LoopbackSite&) = delete;
  LoopbackSite& operator=(const LoopbackSite&) = delete;

  const std::string& Address() const { return server_->Address(); }
  std::uint16_t Port() const { return server_->Port(); }
  bool IsTls() const { return tls_; }
  std::string Scheme() const { return tls_ ? "https" : "http"; }
  std::string Authority() const;  // "127.0.0.2:40123"
  std::string BaseUrl() const;    // "http://127.0.0.2:40123"
  std::string Url(std::string_view path) const;  // BaseUrl() + path ("/" added when missing)

  // Pages are looked up by the request target as sent ("/a/b?x=1") and then by its
  // path alone ("/a/b"); anything else gets the fallback (404 text/html by default).
  void SetPage(const std::string& target, LoopbackPage page);
  void SetHandler(const std::string& target, Handler handler);
  void SetFallback(LoopbackPage page);
  void RemovePage(const std::string& target);

  // Counters by request target, as sent by the client.
  std::size_t HeadCount(std::string_view target) const;
  std::size_t GetCount(std::string_view target) const;
  std::size_t RequestCount(std::string_view target) const;  // every method
  std::size_t TotalRequests() const;
  std::vector<LoopbackRequest> Requests() const;  // in arrival order
  std::optional<LoopbackRequest> LastRequest(std::string_view target) const;
  void ClearRecords();

  void Stop() { server_->Stop(); }

 private:
  void Serve(LoopbackStream& stream);
  LoopbackPage Resolve(const LoopbackRequest& request) const;
  // False when the connection must end after this answer.
  bool Answer(LoopbackStream& stream, const LoopbackRequest& request, const LoopbackPage& page);

  bool tls_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler, std::less<>> pages_;
  LoopbackPage fallback_;
  std::vector<LoopbackRequest> requests_;
  // The server, for its own connection threads: published once it is fully
  // built, since its accept thread starts inside its constructor.
  LoopbackServer& Server();
  std::atomic<LoopbackServer*> live_{nullptr};
  std::unique_ptr<LoopbackServer> server_;  // last: stopped first
};

// Encodes a body as the content coding says (used for pages, exposed for tests).
std::string EncodeContent(std::string_view body, ContentCoding coding);
std::string DecodeContent(std::string_view body, ContentCoding coding);

}  // namespace skimbolt::loopback
