#include "DemoWeb.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "DemoText.h"
#include "platform/EmbeddedData.h"
#include "platform/WorkerThread.h"

namespace skimbolt::demo {

namespace {

constexpr std::string_view kDemoFolder = "demo/";
constexpr std::string_view kManifestPath = "demo/manifest.txt";
// A request head larger than this is answered 400 and the connection closed.
constexpr std::size_t kMaxRequestHead = 16 * 1024;
// A connection that does not complete its request in this time is dropped.
constexpr auto kConnectionDeadline = std::chrono::seconds(10);
constexpr std::size_t kMaxConnections = 64;





std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

void IgnoreSigPipe() {
  // A client that hangs up while we write must not end the program.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace

std::string FormatDemoResponse(const TDemoAnswer &answer, bool head) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.Status) + " " + std::string(ReasonPhrase(answer.Status)) + "\r\n";
  if (!answer.MediaType.empty()) out += "Content-Type: " + answer.MediaType + "\r\n";
  if (!answer.Location.empty()) out += "Location: " + answer.Location + "\r\n";
  out += "Content-Length: " + std::to_string(answer.Body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (!head) out += answer.Body;
  return out;
}

// ---- Server ----

struct TDemoWeb::TListener {
  std::string Site;
  std::string Address;
  std::uint16_t Port = 0;
  int Fd = -1;
};

struct TDemoWeb::TConnection {
  int Fd = -1;
  std::string Site;
  std::string Input;
  std::string Output;
  std::size_t Written = 0;
  bool Answered = false;
  std::chrono::steady_clock::time_point Deadline;
};

// The poll loop on a worker thread of its own. It serves sockets only and
// never calls the main thread, so it is given no call queue.
class TDemoWeb::TServeThread final : public TWorkerThread {
 public:
  explicit TServeThread(TDemoWeb &web) : TWorkerThread(std::shared_ptr<TMainThreadCallQueue>()), web_(web) {}
  ~TServeThread() override { StopAndWait(); }

 protected:
  void Execute() override { web_.Loop(); }

 private:
  TDemoWeb &web_;
};

TDemoWeb::TDemoWeb(TDemoManifest manifest, TFileSource files) : manifest_(std::move(manifest)) {
  IgnoreSigPipe();
  for (const TDemoPage &page : manifest_.Pages) {
    if (page.BodyFile == "-") {
      bodies_.emplace_back();
      continue;
    }
    std::string body = files(page.BodyFile);
    if (body.empty()) throw EDemoWeb("demo file " + page.BodyFile + " is missing or empty");
    bodies_.push_back(std::move(body));
  }

  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) throw EDemoWeb(std::string("eventfd: ") + std::strerror(errno));
  try {
    for (const TDemoSite &site : manifest_.Sites) {
      if (!IsLoopbackAddress(site.Address)) throw EDemoWeb("address " + site.Address + " is not a loopback address");
      auto listener = std::make_unique<TListener>();
      listener->Site = site.Name;
      listener->Address = site.Address;
      listener->Fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (listener->Fd < 0) throw EDemoWeb(std::string("socket: ") + std::strerror(errno));
      listeners_.push_back(std::move(listener));
      TListener &l = *listeners_.back();
      const int yes = 1;
      setsockopt(l.Fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = 0;
      inet_pton(AF_INET, site.Address.c_str(), &address.sin_addr);
      if (bind(l.Fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(l.Fd, 64) != 0)
        throw EDemoWeb(site.Address + ": " + std::strerror(errno));
      socklen_t length = sizeof address;
      getsockname(l.Fd, reinterpret_cast<sockaddr *>(&address), &length);
      l.Port = ntohs(address.sin_port);
    }
  } catch (...) {
    for (auto &listener : listeners_) close(listener->Fd);
    listeners_.clear();
    close(wakeFd_);
    wakeFd_ = -1;
    throw;
  }
  thread_ = std::make_unique<TServeThread>(*this);
  try {
    thread_->Start();
  } catch (...) {
    thread_.reset();
    Stop();
    throw;
  }
}

TDemoWeb::~TDemoWeb() { Stop(); }

std::unique_ptr<TDemoWeb> TDemoWeb::StartBundled() {
  const std::string_view text = data::Find(kManifestPath);
  if (text.empty()) throw EDemoWeb("the demo web is not bundled with this program");
  return std::make_unique<TDemoWeb>(ParseDemoManifest(text), [](std::string_view path) {
    return std::string(data::Find(std::string(kDemoFolder) + std::string(path)));
  });
}

void TDemoWeb::Wake() {
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

void TDemoWeb::Stop() {
  if (!stopping_.exchange(true)) Wake();
  if (thread_) {
    thread_->WaitFor();
    thread_.reset();
  }
  for (auto &connection : connections_) close(connection->Fd);
  connections_.clear();
  for (auto &listener : listeners_) close(listener->Fd);
  listeners_.clear();
  if (wakeFd_ >= 0) close(wakeFd_);
  wakeFd_ = -1;
}

std::string TDemoWeb::SiteBase(std::string_view site) const {
  for (const auto &listener : listeners_)
    if (listener->Site == site) return "http://" + listener->Address + ":" + std::to_string(listener->Port);
  throw EDemoWeb("unknown demo site " + std::string(site));
}

std::uint16_t TDemoWeb::SitePort(std::string_view site) const {
  for (const auto &listener : listeners_)
    if (listener->Site == site) return listener->Port;
  throw EDemoWeb("unknown demo site " + std::string(site));
}

std::string TDemoWeb::StartUrl() const { return SiteBase(manifest_.StartSite) + manifest_.StartPath; }

std::string TDemoWeb::Expand(std::string_view text) const {
  static constexpr std::string_view kOpen = "{{site:";
  std::string out;
  std::size_t position = 0;
  for (;;) {
    const std::size_t open = text.find(kOpen, position);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("}}", open + kOpen.size());
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + kOpen.size(), close - open - kOpen.size());
    out.append(text.substr(position, open - position));
    bool known = false;
    for (const auto &listener : listeners_) {
      if (listener->Site == name) {
        out += "http://" + listener->Address + ":" + std::to_string(listener->Port);
        known = true;
        break;
      }
    }
    if (!known) out.append(text.substr(open, close + 2 - open));  // left as written
    position = close + 2;
  }
  out.append(text.substr(position));
  return out;
}

TDemoAnswer TDemoWeb::Answer(std::string_view site, std::string_view method, std::string_view target) const {
  TDemoAnswer answer;
  answer.MediaType = "text/plain";
  if (method != "GET" && method != "HEAD") {
    answer.Status = 405;
    answer.Body = "Method not allowed\n";
    return answer;
  }
  // An exact match first (a page may be written with its query), then the path alone.
  std::string_view path = target.substr(0, target.find('#'));
  const TDemoPage *found = nullptr;
  std::size_t foundIndex = 0;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (std::size_t i = 0; i < manifest_.Pages.size(); ++i) {
      const TDemoPage &page = manifest_.Pages[i];
      if (page.Site == site && page.Path == path) {
        found = &page;
        foundIndex = i;
        break;
      }
    }
    path = path.substr(0, path.find('?'));
  }
  if (!found) {
    answer.Status = 404;
    answer.Body = "Not found\n";
    return answer;
  }
  answer.Status = found->Status;
  answer.MediaType = found->MediaType == "-" ? std::string() : found->MediaType;
  answer.Body = Expand(bodies_[foundIndex]);
  if (!found->Location.empty()) {
    answer.Location = Expand(found->Location);
    if (answer.Location[0] == '/') answer.Location = SiteBase(site) + answer.Location;
  }
  return answer;
}

void TDemoWeb::Loop() {
  std::vector<pollfd> fds;
  while (!stopping_.load()) {
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto &listener : listeners_)
      fds.push_back({listener->Fd, static_cast<short>(connections_.size() < kMaxConnections ? POLLIN : 0), 0});
    for (const auto &connection : connections_)
      fds.push_back({connection->Fd, static_cast<short>(connection->Answered ? POLLOUT : POLLIN), 0});

    const int ready = poll(fds.data(), fds.size(), 500);
    if (ready < 0 && errno != EINTR) break;
    if (stopping_.load()) break;

    // New connections.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      if (!(fds[1 + i].revents & POLLIN)) continue;
      for (;;) {
        const int fd = accept4(listeners_[i]->Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (connections_.size() >= kMaxConnections) {
          close(fd);
          break;
        }
        auto connection = std::make_unique<TConnection>();
        connection->Fd = fd;
        connection->Site = listeners_[i]->Site;
        connection->Deadline = std::chrono::steady_clock::now() + kConnectionDeadline;
        connections_.push_back(std::move(connection));
      }
    }

    // Existing connections (only those polled this round).
    const std::size_t polled = fds.size() - 1 - listeners_.size();
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < polled; ++i) {
      TConnection &c = *connections_[i];
      const short events = fds[1 + listeners_.size() + i].revents;
      bool done = now > c.Deadline;
      if (!done && !c.Answered && (events & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[4096];
        const ssize_t n = recv(c.Fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          done = !(n < 0 && (errno == EAGAIN || errno == EINTR));
        } else {
          c.Input.append(buffer, static_cast<std::size_t>(n));
          const std::size_t headEnd = c.Input.find("\r\n\r\n");
          if (headEnd != std::string::npos || c.Input.size() > kMaxRequestHead) {
            const std::string_view head(c.Input.data(), headEnd == std::string::npos ? c.Input.size() : headEnd);
            const std::string_view requestLine = head.substr(0, head.find("\r\n"));
            const std::vector<std::string> parts = SplitBlanks(requestLine);
            bool headRequest = false;
            TDemoAnswer answer;
            if (headEnd == std::string::npos || parts.size() != 3 || parts[1].empty() || parts[1][0] != '/' ||
                parts[2].rfind("HTTP/1.", 0) != 0) {
              answer.Status = 400;
              answer.MediaType = "text/plain";
              answer.Body = "Bad request\n";
            } else {
              headRequest = parts[0] == "HEAD";
              answer = Answer(c.Site, parts[0], parts[1]);
            }
            c.Output = FormatDemoResponse(answer, headRequest);
            c.Answered = true;
            requests_.fetch_add(1);
          }
        }
      }
      if (!done && c.Answered) {
        while (c.Written < c.Output.size()) {
          const ssize_t n = send(c.Fd, c.Output.data() + c.Written, c.Output.size() - c.Written, MSG_NOSIGNAL);
          if (n > 0) {
            c.Written += static_cast<std::size_t>(n);
          } else {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
            done = true;
            break;
          }
        }
        if (c.Written == c.Output.size()) done = true;
      }
      if (done) {
        shutdown(c.Fd, SHUT_WR);
        close(c.Fd);
        c.Fd = -1;
      }
    }
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const std::unique_ptr<TConnection> &c) { return c->Fd < 0; }),
                       connections_.end());
  }
}

}  // namespace skimbolt::demo
