#include "DemoWeb.h"

#include <httplib.h>
#include <chrono>
#include <csignal>
#include <ctime>

#include "platform/EmbeddedData.h"
#include "platform/WorkerThread.h"

namespace skimbolt::demo {

namespace {

constexpr std::string_view kDemoFolder = "demo/";
constexpr std::string_view kManifestPath = "demo/manifest.txt";
// A connection that does not send its request in this time is dropped.
constexpr std::time_t kReadTimeoutSeconds = 10;
// Requests of one site served at once; the demo has one walker per site, so
// a few are plenty and the demo costs few threads.
constexpr std::size_t kWorkersPerSite = 2;
// Stop asks each server to end until its thread has ended (a server asked
// before it listens would not hear it); this is the wait between asks.
constexpr std::chrono::milliseconds kStopPoll{5};

void IgnoreSigPipe() {
  // A client that hangs up while we write must not end the program.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

TDemoAnswer BadRequest() {
  TDemoAnswer answer;
  answer.Status = 400;
  answer.MediaType = "text/plain";
  answer.Body = "Bad request\n";
  return answer;
}

}  // namespace

// One site's listener: its server (which keeps its own pool of request
// threads) and the worker thread that runs its accept loop. It never calls
// the main thread, so it is given no call queue.
class TDemoWeb::TServeThread final : public TWorkerThread {
 public:
  explicit TServeThread(httplib::Server &server)
      : TWorkerThread(std::shared_ptr<TMainThreadCallQueue>()), server_(server) {}
  ~TServeThread() override { StopAndWait(); }

 protected:
  void Execute() override { server_.listen_after_bind(); }

 private:
  httplib::Server &server_;
};

struct TDemoWeb::TListener {
  std::string Site;
  std::string Address;
  std::uint16_t Port = 0;
  httplib::Server Server;
  std::unique_ptr<TServeThread> Thread;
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

  // Every site is bound before any serves: a page may name any site's port.
  for (const TDemoSite &site : manifest_.Sites) {
    if (!IsLoopbackAddress(site.Address)) throw EDemoWeb("address " + site.Address + " is not a loopback address");
    auto listener = std::make_unique<TListener>();
    listener->Site = site.Name;
    listener->Address = site.Address;
    httplib::Server &server = listener->Server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerSite); };
    server.set_keep_alive_max_count(1);  // one request per connection, as the walker expects
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_pre_routing_handler([this, name = site.Name](const httplib::Request &request,
                                                            httplib::Response &response) -> httplib::Server::HandlerResponse {
      Serve(name, request.method, request.target, response);
      return httplib::Server::HandlerResponse::Handled;
    });
    // Requests the server refuses before they reach Serve (a malformed request line).
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &response) -> httplib::Server::HandlerResponse {
          if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
          const TDemoAnswer answer = BadRequest();
          response.set_content(answer.Body, answer.MediaType.c_str());
          return httplib::Server::HandlerResponse::Handled;
        }));
    const int port = server.bind_to_any_port(site.Address);
    if (port <= 0) throw EDemoWeb(site.Address + ": cannot listen on this address");
    listener->Port = static_cast<std::uint16_t>(port);
    listeners_.push_back(std::move(listener));
  }
  try {
    for (auto &listener : listeners_) {
      listener->Thread = std::make_unique<TServeThread>(listener->Server);
      listener->Thread->Start();
    }
  } catch (...) {
    Stop();
    throw;
  }
}

void TDemoWeb::Serve(const std::string &site, const std::string &method, const std::string &target,
                     httplib::Response &response) const {
  // Only origin-form targets ("/path?query") name a page of this site.
  const TDemoAnswer answer = target.empty() || target[0] != '/' ? BadRequest() : Answer(site, method, target);
  requests_.fetch_add(1);
  response.status = answer.Status;
  if (!answer.Location.empty()) response.set_header("Location", answer.Location);
  if (!answer.MediaType.empty()) response.set_header("Content-Type", answer.MediaType);
  response.body = answer.Body;
}

TDemoWeb::~TDemoWeb() { Stop(); }

std::unique_ptr<TDemoWeb> TDemoWeb::StartBundled() {
  const std::string_view text = data::Find(kManifestPath);
  if (text.empty()) throw EDemoWeb("the demo web is not bundled with this program");
  return std::make_unique<TDemoWeb>(ParseDemoManifest(text), [](std::string_view path) {
    return std::string(data::Find(std::string(kDemoFolder) + std::string(path)));
  });
}

void TDemoWeb::Stop() {
  for (auto &listener : listeners_) {
    if (!listener->Thread) continue;
    do listener->Server.stop();
    while (!listener->Thread->WaitFor(kStopPoll));
    listener->Thread.reset();
  }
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

}  // namespace skimbolt::demo
