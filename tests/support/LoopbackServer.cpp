#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace skimbolt::loopback {

namespace {

// Limits for ReadRequest: a head that grows past 64 KiB without its blank line, or a declared body
// over 16 MiB, makes the request Malformed.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips leading spaces and tabs, and trailing spaces, tabs and CR. All-blank input gives an empty
// string.
std::string Trim(std::string_view text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  auto end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

void IgnoreSigPipeOnce() {
  // A client that hangs up while we write must not kill the test program.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  if (EqualsNoCase(host, "localhost")) return true;
  in_addr parsed{};
  std::string text(host);
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  return (ntohl(parsed.s_addr) >> 24) == 127;
}

// ---------------------------------------------------------------------------
// LoopbackStream

LoopbackStream::LoopbackStream(int fd, SSL* ssl, int wakeFd) : fd_(fd), ssl_(ssl), wakeFd_(wakeFd) {}

// The stream owns both the socket and the SSL object. The wake descriptor is only borrowed and is
// never closed here.
LoopbackStream::~LoopbackStream() {
  if (ssl_ != nullptr) {
    SSL_shutdown(ssl_);  // best effort close_notify; the socket is non-blocking
    SSL_free(ssl_);
  }
  if (fd_ >= 0) ::close(fd_);
}

// Waits in slices of at most one second until the socket reports one of the events. It returns
// false on the deadline, on a poll error or once the wake descriptor is written. Any revents,
// including error or hang-up, counts as ready, so the following read or write sees the condition.
bool LoopbackStream::WaitFor(short events, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    // A negative wakeFd_ means only the socket is polled.
    int n = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) return false;
    if (fds[0].revents != 0) return true;
  }
}

// Returns the byte count, 0 at end of stream, or -1 on error, timeout or stop. It returns as soon
// as any data is available rather than filling the buffer.
long LoopbackStream::Read(char* buffer, std::size_t size, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (ssl_ != nullptr) {
      ERR_clear_error();
      // SSL_read takes an int length, so the size is capped at 1 GiB.
      int r = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
      if (r > 0) return r;
      int error = SSL_get_error(ssl_, r);
      if (error == SSL_ERROR_ZERO_RETURN) return 0;
      // TLS may need the socket readable or writable before data arrives; every wait shares the
      // one deadline.
      if (error == SSL_ERROR_WANT_READ) {
        if (!WaitFor(POLLIN, deadline)) return -1;
      } else if (error == SSL_ERROR_WANT_WRITE) {
        if (!WaitFor(POLLOUT, deadline)) return -1;
      } else {
        // A peer that closes the socket without close_notify ends the stream too.
        return (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && r == 0) ? 0 : -1;
      }
    } else {
      // The socket is non-blocking: EAGAIN means wait for data, and EINTR retries at once.
      ssize_t r = ::recv(fd_, buffer, size, 0);
      if (r >= 0) return static_cast<long>(r);
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!WaitFor(POLLIN, deadline)) return -1;
    }
  }
}

// Loops until every byte is sent, shrinking the view after each partial write. It returns false on
// error, timeout or stop, and by then an unknown part may already have gone out.
bool LoopbackStream::WriteAll(std::string_view data, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!data.empty()) {
    if (ssl_ != nullptr) {
      ERR_clear_error();
      // Writes in chunks of at most 1 MiB so the length fits SSL_write's int.
      int r = SSL_write(ssl_, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
      if (r > 0) {
        data.remove_prefix(static_cast<std::size_t>(r));
        continue;
      }
      int error = SSL_get_error(ssl_, r);
      if (error == SSL_ERROR_WANT_WRITE) {
        if (!WaitFor(POLLOUT, deadline)) return false;
      } else if (error == SSL_ERROR_WANT_READ) {
        if (!WaitFor(POLLIN, deadline)) return false;
      } else {
        return false;
      }
    } else {
      // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE on this send.
      ssize_t r = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (r >= 0) {
        data.remove_prefix(static_cast<std::size_t>(r));
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!WaitFor(POLLOUT, deadline)) return false;
    }
  }
  return true;
}

// Without TLS there is nothing to do. Otherwise SSL_accept is retried after each wait until it
// completes, fails or passes the deadline.
bool LoopbackStream::Handshake(Millis timeout) {
  if (ssl_ == nullptr) return true;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    ERR_clear_error();
    int r = SSL_accept(ssl_);
    if (r == 1) return true;
    int error = SSL_get_error(ssl_, r);
    if (error == SSL_ERROR_WANT_READ) {
      if (!WaitFor(POLLIN, deadline)) return false;
    } else if (error == SSL_ERROR_WANT_WRITE) {
      if (!WaitFor(POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
}

// Sends close_notify on TLS, then half-closes, so the peer sees end of stream while reads here
// stay possible.
void LoopbackStream::ShutdownWrite() {
  if (ssl_ != nullptr) SSL_shutdown(ssl_);
  ::shutdown(fd_, SHUT_WR);
}

// ---------------------------------------------------------------------------
// Requests

std::string LoopbackRequest::Header(std::string_view name) const {
  // Returns the first header with that name, ignoring case. Later duplicates are ignored, and a
  // missing header gives an empty string.
  for (const auto& [key, value] : headers)
    if (EqualsNoCase(key, name)) return value;
  return {};
}

bool LoopbackRequest::HasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return EqualsNoCase(header.first, name); });
}

// Returns the target without query or fragment: "/a?b" gives "/a".
std::string LoopbackRequest::Path() const { return target.substr(0, target.find_first_of("?#")); }

// HTTP/1.0 closes unless keep-alive is asked for. Other versions close only when the lowercased
// Connection value contains "close".
bool LoopbackRequest::WantsClose() const {
  std::string connection = Header("Connection");
  for (auto& c : connection) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (version == "HTTP/1.0") return connection.find("keep-alive") == std::string::npos;
  return connection.find("close") != std::string::npos;
}

// Reads one request and leaves any bytes after its body in pending, so a caller serving several
// requests on one connection must keep passing the same pending. idleTimeout is a single deadline
// for the whole head and body, not a per-read timeout.
ReadOutcome ReadRequest(LoopbackStream& stream, std::string& pending, LoopbackRequest& request,
                        Millis idleTimeout) {
  // Resetting first means a Malformed return leaves no fields from an earlier request.
  request = LoopbackRequest{};
  const auto deadline = Clock::now() + idleTimeout;
  char buffer[16384];
  std::size_t headEnd = std::string::npos;
  std::size_t separator = 0;
  for (;;) {
    // Blank lines before a request line are tolerated.
    while (pending.starts_with("\r\n") || pending.starts_with("\n"))
      pending.erase(0, pending[0] == '\r' ? 2 : 1);
    // Either CRLF CRLF or a bare LF LF ends the head, whichever comes first. separator records its
    // length so exactly that terminator is removed.
    auto crlf = pending.find("\r\n\r\n");
    auto lf = pending.find("\n\n");
    if (crlf != std::string::npos && (lf == std::string::npos || crlf < lf)) {
      headEnd = crlf;
      separator = 4;
      break;
    }
    if (lf != std::string::npos) {
      headEnd = lf;
      separator = 2;
      break;
    }
    if (pending.size() > kMaxHeadBytes) return ReadOutcome::Malformed;
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    // Running out of time or hitting end of stream with nothing buffered is Closed, a quiet
    // disconnect; with partial data buffered it is Malformed.
    if (left.count() <= 0) return pending.empty() ? ReadOutcome::Closed : ReadOutcome::Malformed;
    long n = stream.Read(buffer, sizeof buffer, left);
    if (n <= 0) return pending.empty() ? ReadOutcome::Closed : ReadOutcome::Malformed;
    pending.append(buffer, static_cast<std::size_t>(n));
  }

  std::string head = pending.substr(0, headEnd);
  pending.erase(0, headEnd + separator);

  std::size_t lineStart = 0;
  bool first = true;
  // The <= comparison lets a last line without a trailing newline still be parsed; lineStart moves
  // past head.size() only after that line.
  while (lineStart <= head.size()) {
    auto lineEnd = head.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    std::string line = head.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lineStart = lineEnd + 1;
    if (first) {
      first = false;
      // The request line needs two spaces. "GET /a HTTP/1.1" gives method GET, target /a and
      // version HTTP/1.1, and anything after the second space belongs to the version.
      auto sp1 = line.find(' ');
      auto sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
      if (sp2 == std::string::npos) return ReadOutcome::Malformed;
      request.method = line.substr(0, sp1);
      request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
      request.version = line.substr(sp2 + 1);
      if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/"))
        return ReadOutcome::Malformed;
      continue;
    }
    // A line that is empty after removing its CR carries no header and is skipped.
    if (line.empty()) continue;
    auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return ReadOutcome::Malformed;
    // Header names are kept as sent and values are trimmed; duplicates are all kept in order.
    request.headers.emplace_back(line.substr(0, colon), Trim(std::string_view(line).substr(colon + 1)));
  }

  if (request.HasHeader("Transfer-Encoding")) return ReadOutcome::Malformed;  // chunked uploads unsupported
  std::string lengthText = request.Header("Content-Length");
  if (!lengthText.empty()) {
    std::size_t length = 0;
    try {
      std::size_t used = 0;
      // stoull throws when there are no digits or on overflow. used must cover the whole text, so
      // "12abc" is Malformed.
      length = std::stoull(lengthText, &used);
      if (used != lengthText.size()) return ReadOutcome::Malformed;
    } catch (const std::exception&) {
      return ReadOutcome::Malformed;
    }
    if (length > kMaxBodyBytes) return ReadOutcome::Malformed;
    // Some body bytes may already be in pending from the head read, so only the remainder is read,
    // under the same deadline.
    while (pending.size() < length) {
      auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
      if (left.count() <= 0) return ReadOutcome::Malformed;
      long n = stream.Read(buffer, sizeof buffer, left);
      if (n <= 0) return ReadOutcome::Malformed;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    request.body = pending.substr(0, length);
    pending.erase(0, length);
  }
  return ReadOutcome::Ok;
}

// A fixed table of status texts; any other code reads "Unknown".
std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
  }
}

// ---------------------------------------------------------------------------
// LoopbackServer

LoopbackServer::LoopbackServer(std::string address, std::uint16_t port, Handler handler, SSL_CTX* tls)
    : address_(std::move(address)), handler_(std::move(handler)), tls_(tls) {
  // SIGPIPE is ignored for the whole process before any connection can be written to.
  IgnoreSigPipeOnce();
  in_addr parsed{};
  if (inet_pton(AF_INET, address_.c_str(), &parsed) != 1 || !IsLoopbackHost(address_))
    throw std::runtime_error("loopback server: not a loopback IPv4 address: " + address_);

  // The eventfd is the stop signal. Stop writes it and nothing here reads it, so it stays readable
  // and wakes every poll that includes it.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) throw std::runtime_error("loopback server: eventfd failed");
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) {
    ::close(wakeFd_);
    throw std::runtime_error("loopback server: socket failed");
  }
  int on = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = parsed;
  local.sin_port = htons(port);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(listenFd_, 128) != 0) {
    std::string reason = std::strerror(errno);
    ::close(listenFd_);
    ::close(wakeFd_);
    throw std::runtime_error("loopback server: cannot listen on " + address_ + ":" + std::to_string(port) +
                             ": " + reason);
  }
  // Port 0 asks the kernel for a free port, and getsockname reads back the one chosen so Port()
  // reports it.
  socklen_t length = sizeof local;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&local), &length);
  port_ = ntohs(local.sin_port);
  // The accept thread starts last, once every member it uses is set.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // stopped_ makes a second call, for example from the destructor after an explicit Stop, return
    // at once.
    if (stopped_) return;
    stopped_ = true;
    stopping_ = true;
  }
  // notify_all wakes Sleep callers, and the eventfd write wakes the accept loop and every stream
  // poll.
  sleepers_.notify_all();
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  if (acceptThread_.joinable()) acceptThread_.join();
  // Connections are taken under the lock but joined outside it, so a handler blocked on the mutex
  // in Sleep can still finish. No entries are added after this point, because the accept thread
  // has already ended.
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& connection : connections)
    if (connection->thread.joinable()) connection->thread.join();
  ::close(listenFd_);
  ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

// Returns true if the whole duration passed and false once Stop has been called, so handlers can
// pause without delaying shutdown.
bool LoopbackServer::Sleep(Millis duration) {
  std::unique_lock lock(mutex_);
  return !sleepers_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

// Moves finished entries out under the lock and joins them outside it. done is the thread's last
// step, so each join returns promptly.
void LoopbackServer::ReapFinished() {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->done) {
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : finished) connection->thread.join();
}

void LoopbackServer::AcceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int n = ::poll(fds, 2, 1000);
    if (n < 0 && errno != EINTR) break;
    // A readable wake descriptor means Stop was called. The loop exits without reading it, so
    // other polls still see it.
    if (fds[1].revents & POLLIN) break;
    // Thanks to the one-second poll timeout, reaping runs at least once a second whether or not a
    // connection is waiting.
    ReapFinished();
    if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(mutex_);
    // Past kMaxConnections, or during shutdown, the new socket is closed at once. The check and
    // the insert share the lock with Stop's swap.
    if (stopping_ || connections_.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    // The raw pointer stays valid because ReapFinished removes an entry only after its thread has
    // set done, and then joins it.
    Connection* raw = connection.get();
    connections_.push_back(std::move(connection));
    // The thread is assigned while the lock is still held, so ReapFinished never sees an entry
    // that has no thread yet.
    raw->thread = std::thread([this, raw, fd] { Serve(raw, fd); });
  }
}

void LoopbackServer::Serve(Connection* connection, int fd) {
  SSL* ssl = nullptr;
  // With TLS, each connection gets its own SSL object from the shared context. If SSL_new fails,
  // the socket is simply closed.
  if (tls_ != nullptr) {
    ssl = SSL_new(tls_);
    if (ssl != nullptr) SSL_set_fd(ssl, fd);
  }
  if (tls_ == nullptr || ssl != nullptr) {
    LoopbackStream stream(fd, ssl, wakeFd_);
    try {
      // The handler runs only after a successful handshake, which always succeeds without TLS and
      // is given up to 10 s with it.
      if (stream.Handshake(Millis(10000))) handler_(stream);
    } catch (...) {
      // A failing handler only loses its connection.
    }
  } else {
    ::close(fd);
  }
  // done is set after the stream has left scope, so the socket is already closed when the reaper
  // joins this thread.
  connection->done = true;
}

}  // namespace skimbolt::loopback
