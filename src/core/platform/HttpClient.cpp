#include "platform/HttpClient.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/AllocatorTuning.h"
#include "platform/AsciiText.h"


namespace skimbolt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The most a body's buffer is made ready for before its bytes come.
constexpr std::uint64_t kMaxBodyHint = 4ull * 1024 * 1024;
// The longest single wait of a request: its limits are checked at least this often.
constexpr long kWaitSliceMs = 200;
// Room made at once for the header lines of an answer (more still fit): a
// score of ordinary header lines.
constexpr std::size_t kUsualHeaderBytes = 512;
// The transfer library's receive buffer of a source request (its default is
// 16 KiB). The library allocates it for each transfer, so every walker in a
// transfer holds one: 32 KiB takes a page of ordinary size in one or two
// reads (each further read costs a receive and a poll), where 64 KiB cost
// a megabyte more at the peak of a walk of two dozen walkers for under one
// percent less processor time per page.
constexpr long kReceiveBufferBytes = 32L * 1024;
// The receive buffer of a header request: the answer is its header lines
// alone, which fit in one read of this size (longer ones still arrive, in
// several).
constexpr long kHeadReceiveBufferBytes = 4L * 1024;

void *TransferMalloc(std::size_t size) { return std::malloc(size); }
void TransferFree(void *block) { std::free(block); }
char *TransferStrdup(const char *text) { return strdup(text); }

// The transfer library allocates and frees a score of small blocks for every
// request, many of them through calloc and realloc: it gets the variants
// that keep small blocks in the thread's cache (see AllocatorTuning.h).
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init_mem(CURL_GLOBAL_ALL, &TransferMalloc, &TransferFree, &ThreadCachedRealloc, &TransferStrdup,
                         &ThreadCachedCalloc);
  });
}


std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The bytes a URL may not carry as such: controls, blanks, bytes above 0x7E,
// and " < > \ ^ ` { | }.
constexpr std::array<bool, 256> kMustEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c <= 0x20 || c >= 0x7F;
  for (const char c : std::string_view("\"<>\\^`{|}")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

std::string EncodeUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  std::size_t kept = 0;  // bytes of url before this one already in out
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!kMustEscape[c]) continue;
    out.append(url.substr(kept, i - kept));
    const char escape[3] = {'%', kHex[c >> 4], kHex[c & 15]};
    out.append(escape, sizeof escape);
    kept = i + 1;
  }
  out.append(url.substr(kept));
  return out;
}

std::optional<std::int64_t> ParseLength(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsWebUrl(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  return EqualsNoCaseAscii(scheme, "http") || EqualsNoCaseAscii(scheme, "https");
}


bool IsHttpsUrl(std::string_view url) { return url.size() >= 8 && EqualsNoCaseAscii(url.substr(0, 8), "https://"); }

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct CurlList {
  curl_slist *list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void Add(const std::string &line) {
    if (curl_slist *next = curl_slist_append(list, line.c_str())) list = next;
  }
};

}  // namespace

std::string THttpResponse::Header(std::string_view name) const {
  std::string found;
  bool seen = false;
  ForEachHeader([&](std::string_view key, std::string_view value) {
    if (seen || !EqualsNoCaseAscii(key, name)) return;
    found = value;
    seen = true;
  });
  return found;
}

// State of one transfer (one hop), shared with libcurl's callbacks.
struct Transfer {
  THttpClient *client = nullptr;
  CURL *easy = nullptr;
  std::uint64_t maxBody = 0;       // the effective limit: caller's or the ceiling
  bool maxBodyIsCeiling = false;   // the limit is the process ceiling
  std::uint64_t maxHeaders = 0;
  std::uint64_t headerBytes = 0;
  bool headersTooLarge = false;
  bool headersDone = false;        // the blank line that ends a final answer's headers came
  std::string body;
  std::string statusLine;
  std::string headerLines;  // as THttpResponse::HeaderLines
  // Read from the header lines as they come: the first "Content-Length" and
  // "Content-Type" (as THttpResponse::Header() finds them), and whether any
  // "Set-Cookie" came.
  std::optional<std::int64_t> contentLength;
  std::string contentType;
  bool lengthSeen = false;
  bool typeSeen = false;
  bool setsCookies = false;
  SteadyClock::time_point lastActivity;
  curl_off_t lastDownloaded = 0;
  bool connected = false;
  bool bodyTooLarge = false;
};

// What the transfer library waits for: its sockets with the events each
// waits for, and when its timer is due. The client waits for these itself,
// so that the library is told which socket is ready instead of checking
// every socket again with a poll of its own.
namespace {
struct TSocketWatch {
  std::vector<std::pair<curl_socket_t, int>> sockets;  // socket, CURL_POLL_IN / OUT / INOUT
  std::optional<SteadyClock::time_point> timerDue;
  // The poll list of the client's own waits, kept from one request to the next.
  std::vector<pollfd> waits;

  static int OnSocket(CURL *, curl_socket_t socket, int what, void *user, void *) {
    auto *watch = static_cast<TSocketWatch *>(user);
    auto &list = watch->sockets;
    const auto it = std::find_if(list.begin(), list.end(), [socket](const auto &s) { return s.first == socket; });
    if (what == CURL_POLL_REMOVE) {
      if (it != list.end()) list.erase(it);
    } else if (it != list.end()) {
      it->second = what;
    } else {
      list.emplace_back(socket, what);
    }
    return 0;
  }

  static int OnTimer(CURLM *, long timeoutMs, void *user) {
    auto *watch = static_cast<TSocketWatch *>(user);
    if (timeoutMs < 0)
      watch->timerDue.reset();
    else
      watch->timerDue = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
  }
};
}  // namespace

struct THttpClient::Impl {
  CURLM *multi = nullptr;
  CURL *easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // The header lines every request sends, made once: a request without
  // cookies hands this list over as it is.
  std::vector<std::string> headerLines;
  CurlList fixedHeaders;
  // The header list the transfer handle holds now: the fixed one but during
  // a request that sends cookies.
  curl_slist *installedHeaders = nullptr;
  // The connect time-out the transfer handle holds now (-1: none set yet).
  long installedConnectMs = -1;
  // The state of the transfer in progress; the handle's callbacks are given
  // it once, and it is made new for every request.
  Transfer transfer;
  TSocketWatch watch;
  // Written by Abort and SetTimeOuts (any thread) to end the wait of a
  // request in progress; -1 when it could not be made (the wait then ends
  // by its own time limit, at most kWaitSliceMs).
  int wakeFd = -1;

  Impl() {
    GlobalInit();
    multi = curl_multi_init();
    easy = curl_easy_init();
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (multi) {
      curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &TSocketWatch::OnSocket);
      curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, &watch);
      curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &TSocketWatch::OnTimer);
      curl_multi_setopt(multi, CURLMOPT_TIMERDATA, &watch);
    }
  }
  ~Impl() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (wakeFd >= 0) close(wakeFd);
  }

  void WakeWait() const noexcept {
    if (wakeFd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
  }

  static std::size_t OnBody(char *data, std::size_t size, std::size_t count, void *user) {
    auto *t = static_cast<Transfer *>(user);
    const std::size_t bytes = size * count;
    t->lastActivity = SteadyClock::now();
    if (t->body.size() + bytes > t->maxBody) {
      t->bodyTooLarge = true;
      return 0;
    }
    if (t->body.empty()) {
      // Room for the announced length at once, so that the body is not
      // copied as it grows; a hint only, bounded whatever the server says.
      curl_off_t announced = -1;
      if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0) {
        const auto room = std::min<std::uint64_t>({static_cast<std::uint64_t>(announced), t->maxBody, kMaxBodyHint});
        if (room > bytes) t->body.reserve(static_cast<std::size_t>(room));
      }
    }
    t->body.append(data, bytes);
    return bytes;
  }

  static std::size_t OnHeader(char *data, std::size_t size, std::size_t count, void *user) {
    auto *t = static_cast<Transfer *>(user);
    const std::size_t bytes = size * count;
    t->lastActivity = SteadyClock::now();
    t->headerBytes += bytes;
    if (t->maxHeaders > 0 && t->headerBytes > t->maxHeaders) {
      t->headersTooLarge = true;
      return 0;
    }
    const std::string_view line = TrimBlanks(std::string_view(data, bytes));
    if (line.starts_with("HTTP/")) {
      // A new answer begins (after a proxy tunnel or an interim answer).
      t->statusLine = std::string(line);
      t->headerLines.clear();
      t->contentLength.reset();
      t->contentType.clear();
      t->lengthSeen = t->typeSeen = t->setsCookies = false;
      t->headersDone = false;
    } else if (line.empty()) {
      t->headersDone = true;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      const std::string_view name = TrimBlanks(line.substr(0, colon));
      const std::string_view value = TrimBlanks(line.substr(colon + 1));
      t->headerLines.append(name);
      t->headerLines += ':';
      t->headerLines.append(value);
      t->headerLines += '\n';
      if (!t->lengthSeen && EqualsNoCaseAscii(name, "Content-Length")) {
        t->contentLength = ParseLength(value);
        t->lengthSeen = true;
      } else if (!t->typeSeen && EqualsNoCaseAscii(name, "Content-Type")) {
        t->contentType = value;
        t->typeSeen = true;
      } else if (EqualsNoCaseAscii(name, "Set-Cookie")) {
        t->setsCookies = true;
      }
    }
    return bytes;
  }

  static int OnProgress(void *user, curl_off_t expected, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto *t = static_cast<Transfer *>(user);
    if (downloaded != t->lastDownloaded) {
      t->lastDownloaded = downloaded;
      t->lastActivity = SteadyClock::now();
      if (const auto &report = t->client->Settings().OnProgress)
        report(static_cast<std::uint64_t>(downloaded), expected > 0 ? static_cast<std::int64_t>(expected) : -1);
    }
    return t->client->IsAborted() ? 1 : 0;
  }

  // Called once the connection is ready (new or reused), right before the request.
  static int OnConnected(void *user, char *, char *, int, int) {
    auto *t = static_cast<Transfer *>(user);
    t->connected = true;
    t->lastActivity = SteadyClock::now();
    return CURL_PREREQFUNC_OK;
  }
};

THttpClient::THttpClient(THttpClientSettings settings)
    : settings_(std::move(settings)),
      readTimeOutMs_(settings_.ReadTimeOutMs),
      connectTimeOutMs_(settings_.ConnectTimeOutMs),
      impl_(std::make_unique<Impl>()) {
  cookies_.SetMaxCookies(settings_.MaxCookies);
  for (const auto &[name, value] : settings_.Headers) {
    impl_->headerLines.push_back(name + ": " + value);
    impl_->fixedHeaders.Add(impl_->headerLines.back());
  }
  CURL *easy = impl_->easy;
  if (!easy || !impl_->multi) return;
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl_->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, settings_.EnableTls ? "http,https" : "http");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, settings_.EnableTls ? "http,https" : "http");
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 0L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  if (settings_.VerifyPeer) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.CaFile.empty()) {
      curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.CaFile.c_str());
      curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
  } else {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &impl_->transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &impl_->transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &impl_->transfer);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &impl_->transfer);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl_->fixedHeaders.list);
  impl_->installedHeaders = impl_->fixedHeaders.list;
  if (settings_.HandleCompressed) {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "*");
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "identity");
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  }
  if (!settings_.UserAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.UserAgent.c_str());
  if (!settings_.Referer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, settings_.Referer.c_str());
  if (settings_.Proxy.Use && !settings_.Proxy.Server.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXY, settings_.Proxy.Server.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(settings_.Proxy.Port));
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (settings_.Proxy.BasicAuthentication) {
      curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, settings_.Proxy.UserName.c_str());
      curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, settings_.Proxy.Password.c_str());
    }
  } else {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // never take one from the environment
  }
}

THttpClient::~THttpClient() = default;

void THttpClient::Abort() noexcept {
  aborted_.store(true);
  if (impl_) impl_->WakeWait();
}

void THttpClient::SetTimeOuts(std::int32_t readMs, std::int32_t connectMs) noexcept {
  readTimeOutMs_.store(readMs);
  connectTimeOutMs_.store(connectMs);
  if (impl_) impl_->WakeWait();
}

void THttpClient::SetReferer(std::string referer) {
  settings_.Referer = std::move(referer);
  if (!impl_ || !impl_->easy) return;
  curl_easy_setopt(impl_->easy, CURLOPT_REFERER, settings_.Referer.empty() ? nullptr : settings_.Referer.c_str());
}

THttpResponse THttpClient::Head(const std::string &url) { return Request(url, true); }
THttpResponse THttpClient::Get(const std::string &url) { return Request(url, false); }

namespace {

// Runs one transfer on the client's multi handle until it ends, the client is
// aborted or a time-out passes. Throws the classified error.
void RunTransfer(CURLM *multi, CURL *easy, TSocketWatch &watch, int wakeFd, Transfer &t,
                 const std::atomic<bool> &aborted, const std::atomic<std::int32_t> &readMs,
                 const std::atomic<std::int32_t> &connectMs, std::optional<SteadyClock::time_point> deadline,
                 const char *errorBuffer) {
  const auto start = SteadyClock::now();
  if (deadline && start >= *deadline) throw EHttpReadTimeout(THttpFailure::RequestTimeout);
  t.lastActivity = start;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) throw EHttpError(THttpErrorKind::Other, THttpFailure::CannotStart);
  struct Detach {
    CURLM *multi;
    CURL *easy;
    ~Detach() { curl_multi_remove_handle(multi, easy); }
  } detach{multi, easy};

  int running = 1;
  auto act = [&](curl_socket_t socket, int events) {
    const CURLMcode mc = curl_multi_socket_action(multi, socket, events, &running);
    if (mc != CURLM_OK) throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, curl_multi_strerror(mc));
  };
  // Adding the transfer set the library's timer to now: it starts the request.
  act(CURL_SOCKET_TIMEOUT, 0);
  std::vector<pollfd> &waits = watch.waits;
  while (running > 0) {
    if (aborted.load()) throw EHttpAborted();
    auto now = SteadyClock::now();
    if (watch.timerDue && now >= *watch.timerDue) {
      watch.timerDue.reset();
      act(CURL_SOCKET_TIMEOUT, 0);
      continue;
    }
    long waitMs = kWaitSliceMs;
    if (deadline) {
      if (now >= *deadline) throw EHttpReadTimeout(THttpFailure::RequestTimeout);
      waitMs = std::min<long>(
          waitMs, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now).count()));
    }
    if (!t.connected) {
      const std::int32_t limit = connectMs.load();
      if (limit > 0) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        if (spent >= limit) throw EHttpConnectTimeout();
        waitMs = std::min<long>(waitMs, static_cast<long>(limit - spent));
      }
    } else {
      const std::int32_t limit = readMs.load();
      if (limit > 0) {
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastActivity).count();
        if (idle >= limit) throw EHttpReadTimeout();
        waitMs = std::min<long>(waitMs, static_cast<long>(limit - idle));
      }
    }
    if (watch.timerDue) {
      // Rounded up, so that the wait does not end just before the timer is due.
      const auto untilTimer = std::chrono::ceil<std::chrono::milliseconds>(*watch.timerDue - now).count();
      waitMs = std::min<long>(waitMs, static_cast<long>(untilTimer));
    }
    waits.clear();
    for (const auto &[socket, what] : watch.sockets) {
      short events = 0;
      if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= POLLIN;
      if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= POLLOUT;
      waits.push_back(pollfd{socket, events, 0});
    }
    if (wakeFd >= 0) waits.push_back(pollfd{wakeFd, POLLIN, 0});
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(std::max<long>(waitMs, 1)));
    if (ready < 0 && errno != EINTR)
      throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, std::strerror(errno));
    if (ready <= 0) continue;
    for (const pollfd &w : waits) {
      if (w.revents == 0) continue;
      if (w.fd == wakeFd) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(wakeFd, &count, sizeof count);
        continue;
      }
      int events = 0;
      if (w.revents & POLLIN) events |= CURL_CSELECT_IN;
      if (w.revents & POLLOUT) events |= CURL_CSELECT_OUT;
      if (w.revents & (POLLERR | POLLHUP | POLLNVAL)) events |= CURL_CSELECT_ERR;
      // The socket may have been dropped by an action on another one.
      const bool watched = std::any_of(watch.sockets.begin(), watch.sockets.end(),
                                       [&w](const auto &s) { return s.first == w.fd; });
      if (watched) act(w.fd, events);
      if (running == 0) break;
    }
  }

  CURLcode result = CURLE_OK;
  int left = 0;
  while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
  }
  // A connection closed after the status line but before the blank line
  // that ends the headers is no answer, even when the transfer library took
  // what came as one.
  if (result == CURLE_OK && !t.statusLine.empty() && !t.headersDone)
    throw EHttpConnClosedGracefully(THttpFailure::HeadersCut);
  if (result == CURLE_OK) return;

  if (aborted.load()) throw EHttpAborted();
  std::string detail = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
  long connectCode = 0;
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode >= 400) throw EHttpProtocolError(static_cast<int>(connectCode), t.statusLine.empty() ? detail : t.statusLine);
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      if (t.connected) throw EHttpReadTimeout();
      throw EHttpConnectTimeout();
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
      // Some bytes of an answer but not the end of its headers: a cut answer.
      if (!t.statusLine.empty() && !t.headersDone) throw EHttpConnClosedGracefully(THttpFailure::HeadersCut);
      if (result == CURLE_GOT_NOTHING || result == CURLE_PARTIAL_FILE) throw EHttpConnClosedGracefully();
      break;
    case CURLE_WRITE_ERROR:
      if (t.headersTooLarge) throw EHttpError(THttpErrorKind::Other, THttpFailure::HeadersTooLarge);
      if (t.bodyTooLarge)
        throw EHttpError(THttpErrorKind::Other,
                         t.maxBodyIsCeiling ? THttpFailure::BodyCeiling : THttpFailure::BodyTooLarge);
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      throw EHttpError(THttpErrorKind::Other, THttpFailure::SchemeRefused);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      throw EHttpError(THttpErrorKind::Other, THttpFailure::CertificateRejected, detail);
    case CURLE_COULDNT_CONNECT:
      throw EHttpError(THttpErrorKind::Other, THttpFailure::Refused);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      throw EHttpError(THttpErrorKind::Other, THttpFailure::HostNotFound);
    default:
      break;
  }
  throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, detail);
}


}  // namespace

THttpResponse THttpClient::Request(const std::string &url, bool head) {
  if (aborted_.load()) throw EHttpAborted();
  CURL *easy = impl_->easy;
  if (!easy || !impl_->multi) throw EHttpError(THttpErrorKind::Other, THttpFailure::CannotStart);

  THttpResponse response;
  // The URL of this hop, which is the answer's own URL whenever one is returned.
  std::string &current = response.FinalURL;
  current = settings_.ForceEncode ? EncodeUrl(url) : url;
  std::optional<SteadyClock::time_point> deadline;
  if (settings_.RequestTimeOutMs > 0)
    deadline = SteadyClock::now() + std::chrono::milliseconds(settings_.RequestTimeOutMs);
  const std::size_t refusedBefore = cookies_.Refused();
  for (;;) {
    // Only http and https are ever requested (any case: "HTTP://" is the same scheme).
    if (!IsWebUrl(current)) throw EHttpError(THttpErrorKind::Other, THttpFailure::SchemeRefused);
    if (!settings_.EnableTls && IsHttpsUrl(current))
      throw EHttpError(THttpErrorKind::Other, THttpFailure::NoTls);
    // Fresh at every hop: however a hop ends, its state is reset, so that
    // its buffers are not kept in the client until the next request (the
    // body of a failed one may be tens of megabytes).
    Transfer &t = impl_->transfer;
    struct TReleaseTransfer {
      Transfer &t;
      ~TReleaseTransfer() { t = Transfer{}; }
    } release{t};
    t.client = this;
    t.easy = easy;
    t.headerLines.reserve(kUsualHeaderBytes);
    t.maxBody = kBodyCeilingBytes;
    t.maxBodyIsCeiling = true;
    if (settings_.MaxBodyBytes > 0 && settings_.MaxBodyBytes < kBodyCeilingBytes) {
      t.maxBody = settings_.MaxBodyBytes;
      t.maxBodyIsCeiling = false;
    }
    t.maxHeaders = settings_.MaxHeaderBytes;
    impl_->errorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, current.c_str());
    if (head) {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kHeadReceiveBufferBytes);
    } else {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    }
    if (const std::int32_t connect = connectTimeOutMs_.load(); (connect > 0 ? connect : 0L) != impl_->installedConnectMs) {
      impl_->installedConnectMs = connect > 0 ? static_cast<long>(connect) : 0L;
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, impl_->installedConnectMs);
    }
    CurlList withCookie;
    // The fixed header list is back in place once a request with cookies
    // ends, however it ends (withCookie is freed after this).
    struct RestoreHeaders {
      Impl &impl;
      ~RestoreHeaders() {
        if (impl.installedHeaders == impl.fixedHeaders.list) return;
        curl_easy_setopt(impl.easy, CURLOPT_HTTPHEADER, impl.fixedHeaders.list);
        impl.installedHeaders = impl.fixedHeaders.list;
      }
    } restoreHeaders{*impl_};
    curl_slist *headerList = impl_->fixedHeaders.list;
    // A store without cookies has none for this request.
    if (settings_.UseCookies && cookies_.Size() > 0) {
      if (const std::string cookie = cookies_.HeaderFor(current); !cookie.empty()) {
        for (const std::string &line : impl_->headerLines) withCookie.Add(line);
        withCookie.Add("Cookie: " + cookie);
        headerList = withCookie.list;
      }
    }
    if (headerList != impl_->installedHeaders) {
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
      impl_->installedHeaders = headerList;
    }

    RunTransfer(impl_->multi, easy, impl_->watch, impl_->wakeFd, t, aborted_, readTimeOutMs_, connectTimeOutMs_, deadline,
                impl_->errorBuffer);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.StatusCode = static_cast<int>(status);
    response.HeaderLines = std::move(t.headerLines);
    response.Body = head ? std::string() : std::move(t.body);
    response.ContentLength = t.contentLength;
    response.ContentType = std::move(t.contentType);

    if (settings_.UseCookies) {
      if (t.setsCookies) {
        response.ForEachHeader([&](std::string_view name, std::string_view value) {
          if (!EqualsNoCaseAscii(name, "Set-Cookie")) return;
          if (auto stored = cookies_.Store(value, current); stored && settings_.OnCookie) settings_.OnCookie(*stored);
        });
      }
      response.CookiesRefused = cookies_.Refused() - refusedBefore;
    }

    if (settings_.HandleRedirects && IsRedirectStatus(response.StatusCode)) {
      char *location = nullptr;
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
      if (location && *location && IsWebUrl(location)) {
        const std::string target = location;
        if (response.Redirections >= settings_.MaxRedirects) {
          response.RedirectLimitReached = true;
          return response;
        }
        if (settings_.OnRedirect && !settings_.OnRedirect(target, response.StatusCode)) return response;
        if (aborted_.load()) throw EHttpAborted();
        // A client without TLS reports an https target but does not fetch it.
        if (!settings_.EnableTls && IsHttpsUrl(target)) return response;
        current = settings_.ForceEncode ? EncodeUrl(target) : target;
        ++response.Redirections;
        continue;
      }
    }
    if (response.StatusCode >= 400) {
      std::string message = t.statusLine;
      if (message.empty()) message = "HTTP/1.1 " + std::to_string(response.StatusCode);
      throw EHttpProtocolError(response.StatusCode, message, response.ContentLength, response.ContentType);
    }
    return response;
  }
}

}  // namespace skimbolt
