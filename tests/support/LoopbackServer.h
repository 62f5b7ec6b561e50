// A small threaded TCP/TLS server bound to a loopback address, the common base of
// the test web's sites and of its forward proxy. No gtest here: benchmarks use it too.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace skimbolt::loopback {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// True for a dotted IPv4 literal inside 127.0.0.0/8. Host names are never
// resolved: "localhost" is the only name accepted (as 127.0.0.1).
bool IsLoopbackHost(std::string_view host);

// One accepted connection (plain or TLS) over a non-blocking socket. Every wait
// also watches the server's stop signal, so nothing blocks past a shutdown.
class LoopbackStream {
 public:
  LoopbackStream(int fd, SSL* ssl, int wakeFd);
  ~LoopbackStream();
  LoopbackStream(const LoopbackStream&) = delete;
  LoopbackStream& operator=(const LoopbackStream&) = delete;

  // > 0 bytes read, 0 orderly end of stream, -1 error, time-out or stop.
  long Read(char* buffer, std::size_t size, Millis timeout);
  // False when the peer went away, the time-out passed or the server stops.
  bool WriteAll(std::string_view data, Millis timeout = Millis(30000));
  // Completes the TLS handshake of a server-side stream (no-op for plain ones).
  bool Handshake(Millis timeout);
  // Sends FIN after the data written so far; the stream stays readable.
  void ShutdownWrite();
  int Fd() const { return fd_; }

 private:
  bool WaitFor(short events, Clock::time_point deadline);

  int fd_;
  SSL* ssl_;
  int wakeFd_;
};

// One HTTP request as it reached a server, with its headers in arrival order.
struct LoopbackRequest {
  std::string method;
  std::string target;   // as sent: origin-form "/a?b", absolute-form or authority
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // First header of that name (case-insensitive), empty when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // The target without its query ("?...") and fragment.
  std::string Path() const;
  bool WantsClose() const;
};

enum class ReadOutcome { Ok, Closed, Malformed };

// Reads one request from the stream. `pending` carries bytes received past the
// end of the previous request (keep-alive). Header block and body are bounded.
ReadOutcome ReadRequest(LoopbackStream& stream, std::string& pending, LoopbackRequest& request,
                        Millis idleTimeout);

// Standard reason phrase of a status code ("Unknown" when not in our table).
std::string_view ReasonPhrase(int status);

class LoopbackServer {
 public:
  using Handler = std::function<void(LoopbackStream&)>;

  // Binds and listens at once (port 0: the system picks a free port, see Port());
  // throws std::runtime_error when the address is not loopback or cannot be bound.
  // With a TLS context every accepted connection first completes a handshake.
  LoopbackServer(std::string address, std::uint16_t port, Handler handler, SSL_CTX* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Closes the listening socket, wakes and joins every thread. Idempotent.
  void Stop();

  const std::string& Address() const { return address_; }
  std::uint16_t Port() const { return port_; }
  bool Stopping() const { return stopping_.load(); }
  int WakeFd() const { return wakeFd_; }

  // Sleeps for the duration unless the server stops first; false when stopped.
  bool Sleep(Millis duration);

  static constexpr std::size_t kMaxConnections = 64;

 private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Serve(Connection* connection, int fd);
  void ReapFinished();

  std::string address_;
  std::uint16_t port_ = 0;
  Handler handler_;
  SSL_CTX* tls_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::condition_variable sleepers_;
  std::list<std::unique_ptr<Connection>> connections_;
  bool stopped_ = false;
};

}  // namespace skimbolt::loopback
