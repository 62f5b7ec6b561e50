#include "LoopbackProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace skimbolt::loopback {

namespace {

// Bounds for one outbound connect, for upstream silence during Forward, and for silence in both
// directions of a tunnel.
constexpr Millis kConnectWait{5000};
constexpr Millis kUpstreamIdle{120000};
constexpr Millis kTunnelIdle{60000};

// Only the first prefix.size() characters are compared, ignoring case, so "localhost.example" also
// starts with "localhost".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Splits "host[:port]"; false for bracketed (IPv6) hosts and bad ports.
bool SplitAuthority(std::string authority, std::uint16_t defaultPort, std::string& host, std::uint16_t& port) {
  auto at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  if (authority.empty() || authority.front() == '[') return false;
  auto colon = authority.find(':');
  host = authority.substr(0, colon);
  port = defaultPort;
  if (colon != std::string::npos) {
    std::string digits = authority.substr(colon + 1);
    // Allowing at most five digits keeps stoul from throwing. "8080" gives 8080, while "0" and
    // "70000" are refused.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    unsigned long value = std::stoul(digits);
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
  }
  // An authority such as ":80" leaves an empty host and is refused.
  return !host.empty();
}

// Connects to a loopback target only; -1 on refusal or failure.
int ConnectLoopback(const std::string& host, std::uint16_t port, int wakeFd) {
  // The host check comes first, so no socket is opened for a foreign name.
  if (!IsLoopbackHost(host)) return -1;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  const std::string literal = StartsWithNoCase(host, "localhost") ? "127.0.0.1" : host;
  if (inet_pton(AF_INET, literal.c_str(), &target.sin_addr) != 1) return -1;
  // The first octet is checked again on the parsed address, so only a 127.x.y.z address is ever
  // dialled.
  if ((ntohl(target.sin_addr.s_addr) >> 24) != 127) return -1;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) return fd;
  // The connect is non-blocking. It waits up to kConnectWait for the socket to become writable,
  // and gives up early if the wake descriptor fires.
  if (errno == EINPROGRESS) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(kConnectWait.count())) > 0 && (fds[0].revents & POLLOUT)) {
      int error = 0;
      socklen_t length = sizeof error;
      // SO_ERROR tells whether the pending connect actually succeeded.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
    }
  }
  ::close(fd);
  return -1;
}

// Builds a complete close-delimited answer whose plain-text body looks like "403 Forbidden\n",
// with Content-Length counted from that body. extraHeaders must end with CRLF.
std::string SimpleAnswer(int status, const std::string& extraHeaders = {}) {
  std::string body = std::to_string(status) + " " + std::string(ReasonPhrase(status)) + "\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonPhrase(status)) +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
         "Connection: close\r\n\r\n" + body;
}

// These headers belong to the proxy hop only, and Forward drops them. The equal-length test plus
// the prefix compare makes this an exact match that ignores case.
bool IsHopByHop(std::string_view name) {
  for (std::string_view hop : {"Proxy-Authorization", "Proxy-Connection", "Connection", "Keep-Alive"})
    if (name.size() == hop.size() && StartsWithNoCase(name, hop)) return true;
  return false;
}

}  // namespace

// Base64 needs 4 output bytes per 3 input bytes, rounded up, plus one for the NUL that
// EVP_EncodeBlock writes. For example, "ab:c" (4 bytes) needs 8+1. The returned length then trims
// the NUL.
std::string BasicCredentials(const std::string& userName, const std::string& password) {
  std::string plain = userName + ":" + password;
  std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                               reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return "Basic " + encoded;
}

LoopbackProxy::LoopbackProxy(const std::string& address, std::uint16_t port, std::string userName,
                             std::string password)
    : userName_(std::move(userName)), password_(std::move(password)) {
  // Serve runs on server threads and calls back into this object, so the server must stop before
  // the other members are destroyed.
  server_ = std::make_unique<LoopbackServer>(address, port, [this](LoopbackStream& stream) { Serve(stream); });
}

// Stop joins every connection thread, so no Serve call still touches the counters or the log once
// the members go away.
LoopbackProxy::~LoopbackProxy() { server_->Stop(); }

std::string LoopbackProxy::Url() const { return "http://" + Address() + ":" + std::to_string(Port()); }

std::size_t LoopbackProxy::ForwardedCount() const {
  std::lock_guard lock(mutex_);
  return forwarded_;
}

std::size_t LoopbackProxy::AuthRefusedCount() const {
  std::lock_guard lock(mutex_);
  return authRefused_;
}

std::size_t LoopbackProxy::TargetRefusedCount() const {
  std::lock_guard lock(mutex_);
  return targetRefused_;
}

std::vector<LoopbackRequest> LoopbackProxy::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> LoopbackProxy::ForwardedTargets() const {
  std::lock_guard lock(mutex_);
  return forwardedTargets_;
}

void LoopbackProxy::ClearRecords() {
  std::lock_guard lock(mutex_);
  forwarded_ = authRefused_ = targetRefused_ = 0;
  requests_.clear();
  forwardedTargets_.clear();
}

// Takes the counter by reference so one locked helper can increment whichever counter the caller
// passes.
void LoopbackProxy::Count(std::size_t& counter) {
  std::lock_guard lock(mutex_);
  ++counter;
}

// With no configured user name, every request passes. Otherwise the header must match the expected
// value in length, start with "Basic " in any case, and match byte for byte after those six
// characters.
bool LoopbackProxy::Authorised(const LoopbackRequest& request) const {
  if (userName_.empty()) return true;
  std::string given = request.Header("Proxy-Authorization");
  const std::string expected = BasicCredentials(userName_, password_);
  // The scheme word is case-insensitive, the credentials are not.
  return given.size() == expected.size() && StartsWithNoCase(given, "Basic ") &&
         given.substr(6) == expected.substr(6);
}

void LoopbackProxy::Serve(LoopbackStream& client) {
  std::string pending;
  LoopbackRequest request;
  // Handles a single request per connection, allowing 10 s in total for its head and body.
  auto outcome = ReadRequest(client, pending, request, Millis(10000));
  // A client that disconnects or stays silent gets no answer.
  if (outcome == ReadOutcome::Closed) return;
  if (outcome == ReadOutcome::Malformed) {
    client.WriteAll(SimpleAnswer(400));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The request is logged before authentication, so refused requests also appear in Requests.
    requests_.push_back(request);
  }
  if (!Authorised(request)) {
    Count(authRefused_);
    client.WriteAll(SimpleAnswer(407, "Proxy-Authenticate: Basic realm=\"loopback\"\r\n"));
    return;
  }

  std::string host;
  std::uint16_t port = 0;
  std::string originTarget;
  bool understood = false;
  if (request.method == "CONNECT") {
    understood = SplitAuthority(request.target, 0, host, port) && port != 0;
  } else if (StartsWithNoCase(request.target, "http://")) {
    std::string rest = request.target.substr(7);
    auto slash = rest.find_first_of("/?#");
    understood = SplitAuthority(rest.substr(0, slash), 80, host, port);
    originTarget = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!originTarget.starts_with("/")) originTarget.insert(0, "/");
    originTarget = originTarget.substr(0, originTarget.find('#'));
  }
  // The loopback check happens here, before any connect or name lookup.
  if (!understood || !IsLoopbackHost(host)) {
    Count(targetRefused_);
    client.WriteAll(SimpleAnswer(403));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    ++forwarded_;
    forwardedTargets_.push_back(request.target);
  }
  if (request.method == "CONNECT") {
    if (!pending.empty()) return;  // a client must wait for our answer before speaking
    Tunnel(client, host, port);
  } else {
    Forward(client, request, host, port, originTarget);
  }
}

void LoopbackProxy::Forward(LoopbackStream& client, const LoopbackRequest& request, const std::string& host,
                            std::uint16_t port, const std::string& originTarget) {
  // Connecting with the wake descriptor means Stop does not have to wait out kConnectWait.
  int fd = ConnectLoopback(host, port, server_->WakeFd());
  if (fd < 0) {
    client.WriteAll(SimpleAnswer(502));
    return;
  }
  // upstream owns fd and closes it when it leaves scope; there is no TLS toward the target.
  LoopbackStream upstream(fd, nullptr, server_->WakeFd());
  std::string out = request.method + " " + originTarget + " HTTP/1.1\r\n";
  bool hasHost = false;
  for (const auto& [name, value] : request.headers) {
    if (IsHopByHop(name)) continue;
    hasHost = hasHost || (name.size() == 4 && StartsWithNoCase(name, "Host"));
    out += name + ": " + value + "\r\n";
  }
  if (!hasHost) out += "Host: " + host + ":" + std::to_string(port) + "\r\n";
  // Forcing Connection: close lets the relay below end when the target hangs up. The body is sent
  // as ReadRequest received it, with its length set by Content-Length.
  out += "Connection: close\r\n\r\n" + request.body;
  if (!upstream.WriteAll(out)) {
    client.WriteAll(SimpleAnswer(502));
    return;
  }
  // The target answers with "Connection: close": relay everything until it hangs up.
  char buffer[65536];
  for (;;) {
    // The relay ends on end of stream, a read error, a timeout or Stop. The client socket closes
    // when the server's Serve finishes.
    long n = upstream.Read(buffer, sizeof buffer, kUpstreamIdle);
    if (n <= 0) break;
    if (!client.WriteAll(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
  }
}

void LoopbackProxy::Tunnel(LoopbackStream& client, const std::string& host, std::uint16_t port) {
  int fd = ConnectLoopback(host, port, server_->WakeFd());
  if (fd < 0) {
    client.WriteAll(SimpleAnswer(502));
    return;
  }
  LoopbackStream upstream(fd, nullptr, server_->WakeFd());
  // The 200 goes out only after the upstream connect has succeeded.
  if (!client.WriteAll("HTTP/1.1 200 Connection established\r\n\r\n")) return;
  char buffer[65536];
  auto lastActivity = Clock::now();
  // The tunnel ends after kTunnelIdle with no traffic either way, on Stop, or when either side
  // closes or fails.
  while (!server_->Stopping() && Clock::now() - lastActivity < kTunnelIdle) {
    pollfd fds[3] = {{client.Fd(), POLLIN, 0}, {upstream.Fd(), POLLIN, 0}, {server_->WakeFd(), POLLIN, 0}};
    // A one-second poll lets the idle and Stopping checks run even when nothing arrives.
    int ready = ::poll(fds, 3, 1000);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    // A readable wake descriptor means Stop has been called.
    if (fds[2].revents & POLLIN) return;
    for (int side = 0; side < 2; ++side) {
      if (fds[side].revents == 0) continue;
      LoopbackStream& from = side == 0 ? client : upstream;
      LoopbackStream& to = side == 0 ? upstream : client;
      // Each ready side gets one read of up to 64 KiB, and all of it is written to the other side
      // before the next poll.
      long n = from.Read(buffer, sizeof buffer, Millis(1000));
      if (n <= 0) return;
      if (!to.WriteAll(std::string_view(buffer, static_cast<std::size_t>(n)))) return;
      lastActivity = Clock::now();
    }
  }
}

}  // namespace skimbolt::loopback
