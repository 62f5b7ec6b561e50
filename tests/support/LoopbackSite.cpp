/*
 * Serves one test site over a LoopbackServer. Each accepted connection runs Serve, which reads
 * keep-alive requests in turn through ReadRequest, records each one in requests_, resolves it to a
 * page (exact target first, then its path, else the fallback) and writes the reply with Answer.
 * Pages, handlers, fallback and records are all guarded by mutex_, so a test thread can change
 * pages or read counters while connections are being served. Content coding runs zlib over the
 * whole body in one go.
 */
#include "LoopbackSite.h"

#include <thread>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace skimbolt::loopback {

namespace {

// After this many requests on one connection, Serve returns even if the client would keep it
// alive.
constexpr int kMaxRequestsPerConnection = 200;
// The first request on a connection gets 10 s of idle time, and each later keep-alive request gets
// 5 s, before ReadRequest gives up.
constexpr Millis kFirstRequestWait{10000};
constexpr Millis kKeepAliveWait{5000};

// These are zlib windowBits values: 15 is a 32 KiB window with the zlib wrapper, adding 16 selects
// the gzip wrapper, and a negative value means raw deflate with no header or trailer. Identity
// yields 0, but both coders return before ever asking for it.
int WindowBits(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::Gzip: return 15 + 16;
    case ContentCoding::Deflate: return 15;
    case ContentCoding::RawDeflate: return -15;
    case ContentCoding::Identity: break;
  }
  return 0;
}

// Deflate and RawDeflate are both announced as "deflate". Identity maps to an empty name, and
// Answer never sends Content-Encoding for it.
std::string_view CodingName(ContentCoding coding) {
  return coding == ContentCoding::Gzip ? "gzip" : coding == ContentCoding::Identity ? "" : "deflate";
}

// Responses with 1xx, 204 and 304 carry no body, so Answer sends neither a body nor a
// Content-Length for them.
bool StatusHasBody(int status) { return status >= 200 && status != 204 && status != 304; }

}  // namespace

// The output buffer is sized with deflateBound, so one deflate call with Z_FINISH is expected to
// end the stream. Any result other than Z_STREAM_END throws, but only after the zlib state has
// been freed.
std::string EncodeContent(std::string_view body, ContentCoding coding) {
  if (coding == ContentCoding::Identity) return std::string(body);
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits(coding), 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("loopback: deflateInit2 failed");
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("loopback: deflate failed");
  return out;
}

// Inflates in 64 KiB steps, appending each step's output, until zlib reports the end of the
// stream. An empty body, a truncated body or a corrupt body ends in a throw.
std::string DecodeContent(std::string_view body, ContentCoding coding) {
  if (coding == ContentCoding::Identity) return std::string(body);
  z_stream stream{};
  if (inflateInit2(&stream, WindowBits(coding)) != Z_OK) throw std::runtime_error("loopback: inflateInit2 failed");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  std::string out;
  char buffer[65536];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    // With no input left and no progress possible, inflate returns Z_BUF_ERROR. That means the
    // body ended before the compressed stream did, and the check below then throws.
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("loopback: inflate failed on a truncated or bad body");
  return out;
}

LoopbackPage LoopbackPage::Html(std::string body) {
  LoopbackPage page;
  page.body = std::move(body);
  return page;
}

LoopbackPage LoopbackPage::Typed(std::string mediaType, std::string body) {
  LoopbackPage page;
  page.mediaType = std::move(mediaType);
  page.body = std::move(body);
  return page;
}

LoopbackPage LoopbackPage::Redirect(int status, std::string location) {
  LoopbackPage page;
  page.status = status;
  page.location = std::move(location);
  page.body = "<html><body>moved</body></html>";
  return page;
}

LoopbackPage LoopbackPage::Status(int status) {
  LoopbackPage page;
  page.status = status;
  page.body = "<html><body>" + std::to_string(status) + "</body></html>";
  return page;
}

LoopbackSite::LoopbackSite(const std::string& address, std::uint16_t port, SSL_CTX* tls)
    : tls_(tls != nullptr), fallback_(LoopbackPage::Status(404)) {
  // The accept thread can hand over a connection before make_unique returns and server_ is
  // assigned. The handler therefore only calls Serve, which reaches the server through Server()
  // and never through server_.
  server_ = std::make_unique<LoopbackServer>(address, port, [this](LoopbackStream& stream) { Serve(stream); }, tls);
  // This release store pairs with the acquire loads in Server(), so a connection thread never sees
  // a partly built server.
  live_.store(server_.get(), std::memory_order_release);
}

LoopbackServer& LoopbackSite::Server() {
  LoopbackServer* server = live_.load(std::memory_order_acquire);
  while (server == nullptr) {  // a connection accepted before the constructor returned
    std::this_thread::yield();
    server = live_.load(std::memory_order_acquire);
  }
  return *server;
}

// Stopping here joins every connection thread while pages_, mutex_ and requests_ still exist,
// since those threads use them.
LoopbackSite::~LoopbackSite() { server_->Stop(); }

std::string LoopbackSite::Authority() const { return Address() + ":" + std::to_string(Port()); }

std::string LoopbackSite::BaseUrl() const { return Scheme() + "://" + Authority(); }

// Url("a") and Url("/a") both give BaseUrl() followed by "/a".
std::string LoopbackSite::Url(std::string_view path) const {
  std::string url = BaseUrl();
  if (!path.starts_with("/")) url += "/";
  url += path;
  return url;
}

// The page is wrapped in a handler that returns a copy on every call. SetPage and SetHandler
// therefore share one map, and a later call for the same target replaces the earlier one.
void LoopbackSite::SetPage(const std::string& target, LoopbackPage page) {
  SetHandler(target, [page = std::move(page)](const LoopbackRequest&) { return page; });
}

void LoopbackSite::SetHandler(const std::string& target, Handler handler) {
  std::lock_guard lock(mutex_);
  pages_[target] = std::move(handler);
}

void LoopbackSite::SetFallback(LoopbackPage page) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(page);
}

void LoopbackSite::RemovePage(const std::string& target) {
  std::lock_guard lock(mutex_);
  pages_.erase(target);
}

// The match is on the exact target as sent, so a GET of "/a?x=1" is not counted under "/a".
std::size_t LoopbackSite::HeadCount(std::string_view target) const {
  std::lock_guard lock(mutex_);
  return std::count_if(requests_.begin(), requests_.end(),
                       [&](const LoopbackRequest& r) { return r.method == "HEAD" && r.target == target; });
}

std::size_t LoopbackSite::GetCount(std::string_view target) const {
  std::lock_guard lock(mutex_);
  return std::count_if(requests_.begin(), requests_.end(),
                       [&](const LoopbackRequest& r) { return r.method == "GET" && r.target == target; });
}

std::size_t LoopbackSite::RequestCount(std::string_view target) const {
  std::lock_guard lock(mutex_);
  return std::count_if(requests_.begin(), requests_.end(),
                       [&](const LoopbackRequest& r) { return r.target == target; });
}

std::size_t LoopbackSite::TotalRequests() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::vector<LoopbackRequest> LoopbackSite::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<LoopbackRequest> LoopbackSite::LastRequest(std::string_view target) const {
  std::lock_guard lock(mutex_);
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->target == target) return *it;
  return std::nullopt;
}

// Only the records are cleared; registered pages and the fallback stay as they are.
void LoopbackSite::ClearRecords() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// The handler or the fallback is copied while the lock is held. A concurrent RemovePage or
// SetHandler therefore cannot destroy the handler while it runs.
LoopbackPage LoopbackSite::Resolve(const LoopbackRequest& request) const {
  Handler handler;
  LoopbackPage fallback;
  {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(request.target);
    if (it == pages_.end()) it = pages_.find(request.Path());
    if (it != pages_.end())
      handler = it->second;
    else
      fallback = fallback_;
  }
  return handler ? handler(request) : fallback;  // handlers run unlocked: they may use the site
}

void LoopbackSite::Serve(LoopbackStream& stream) {
  std::string pending;
  // The loop ends at the request cap, on server stop, on a closed or malformed stream, or when
  // Answer reports that the connection must end.
  for (int i = 0; i < kMaxRequestsPerConnection && !Server().Stopping(); ++i) {
    LoopbackRequest request;
    // pending outlives each iteration, so bytes of a pipelined next request that arrived with this
    // one are not lost.
    auto outcome = ReadRequest(stream, pending, request, i == 0 ? kFirstRequestWait : kKeepAliveWait);
    if (outcome == ReadOutcome::Closed) return;
    if (outcome == ReadOutcome::Malformed) {
      // A malformed request is answered with 400 and a close, and it is never recorded.
      stream.WriteAll("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      // The request is recorded before it is answered. Counters read after the client has its
      // reply therefore include it, and so are requests to closeWithoutAnswer pages.
      requests_.push_back(request);
    }
    if (!Answer(stream, request, Resolve(request)) || request.WantsClose()) return;
  }
}

bool LoopbackSite::Answer(LoopbackStream& stream, const LoopbackRequest& request, const LoopbackPage& page) {
  // The delay sleeps on the server, so Stop cuts it short. Returning false then ends the
  // connection.
  if (page.headerDelay.count() > 0 && !Server().Sleep(page.headerDelay)) return false;
  if (page.closeWithoutAnswer) return false;

  const bool hasBody = StatusHasBody(page.status);
  const std::string body = hasBody ? EncodeContent(page.body, page.coding) : std::string();
  // Keep-alive needs the client's consent and a true Content-Length. Without one, the close marks
  // the end of the body. With a false one, the next request would be read at the wrong offset.
  const bool keepAlive = !request.WantsClose() && page.sendContentLength && !page.announcedLength;

  std::string head = "HTTP/1.1 " + std::to_string(page.status) + " " + std::string(ReasonPhrase(page.status)) + "\r\n";
  if (!page.mediaType.empty()) head += "Content-Type: " + page.mediaType + "\r\n";
  // The length counts encoded bytes. With announcedLength 100 and a 40-byte body, "Content-Length:
  // 100" is sent, then 40 bytes, and then the connection closes.
  if (hasBody && page.sendContentLength)
    head += "Content-Length: " + std::to_string(page.announcedLength.value_or(body.size())) + "\r\n";
  if (hasBody && page.coding != ContentCoding::Identity)
    head += "Content-Encoding: " + std::string(CodingName(page.coding)) + "\r\n";
  if (!page.location.empty()) head += "Location: " + page.location + "\r\n";
  for (const auto& cookie : page.cookies) head += "Set-Cookie: " + cookie + "\r\n";
  for (const auto& [name, value] : page.headers) head += name + ": " + value + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

  // HEAD gets the same head, including the Content-Length of the encoded body, but no body. The
  // result is true only if the write succeeded and the connection may stay open.
  if (request.method == "HEAD" || !hasBody) return stream.WriteAll(head) && keepAlive;
  if (page.trickleChunk == 0) return stream.WriteAll(head + body) && keepAlive;

  if (!stream.WriteAll(head)) return false;
  // For a 10-byte body and trickleChunk 4, pieces go out at offsets 0, 4 and 8 with sizes 4, 4 and
  // 2, because substr clips the last one. Each piece is preceded by trickleDelay.
  for (std::size_t offset = 0; offset < body.size(); offset += page.trickleChunk) {
    if (page.trickleDelay.count() > 0 && !Server().Sleep(page.trickleDelay)) return false;
    if (!stream.WriteAll(std::string_view(body).substr(offset, page.trickleChunk))) return false;
  }
  return keepAlive;
}

}  // namespace skimbolt::loopback
