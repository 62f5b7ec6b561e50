#pragma once
// The HTTP client of one walker, over libcurl: HEAD and GET over HTTP/1.1, http
// and https (the server's certificate and host name are checked only when
// VerifyPeer is on), read and connect time-outs,
// redirections followed by the client itself one hop at a time (each hop asks
// the redirect handler first), transparent decoding of compressed bodies, an
// in-memory cookie store with a handler per stored cookie, a forward proxy with
// basic authentication, and an abort usable from any thread.
//
// Failures are thrown as EHttpError and its subclasses; the walker sorts them
// by Kind():
//   Protocol             the server answered with status 400 or more
//                        (EHttpProtocolError; Status() gives the code)
//   ReadTimeout          no byte arrived for ReadTimeOutMs while waiting for
//                        the answer or inside it (EHttpReadTimeout)
//   ConnectTimeout       the connection (TCP, the proxy tunnel, the TLS
//                        handshake) was not ready within ConnectTimeOutMs
//                        (EHttpConnectTimeout)
//   ConnClosedGracefully the server closed the connection without an answer,
//                        or before the announced end of the body
//                        (EHttpConnClosedGracefully)
//   Aborted              Abort() was called (EHttpAborted)
//   Other                any other failure: refused connection, bad URL, TLS
//                        failure (a certificate refused by VerifyPeer is
//                        CertificateRejected), undecodable body, body above MaxBodyBytes or
//                        the process ceiling, header block above
//                        MaxHeaderBytes, https without TLS enabled, a scheme
//                        other than http and https... (EHttpError)
// A request that lasts longer than RequestTimeOutMs in all, however steadily
// its bytes come, fails as a ReadTimeout of cause RequestTimeout.
//
// Limits that hold whatever the server sends: the decoded body (MaxBodyBytes
// when set, and never more than kBodyCeilingBytes), the header block of an
// answer (MaxHeaderBytes), the redirections (MaxRedirects), the whole request
// (RequestTimeOutMs), the cookies (see THttpCookieStore). Only http and https
// are ever requested, redirections included.
// A refused connection (nothing listens on the port) is an Other error, as it
// happens at once and is not a time-out.
//
// One client keeps one connection cache: consecutive requests to one server
// reuse the connection. A client is used by one thread at a time; only Abort(),
// IsAborted() and SetTimeOuts() may be called from another thread meanwhile.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/HttpCookieStore.h"

namespace skimbolt {

enum class THttpErrorKind { Protocol = 0, ReadTimeout = 1, ConnectTimeout = 2, ConnClosedGracefully = 3, Aborted = 4, Other = 5 };

// What went wrong, finer than the kind. The client hands up the cause and its
// figures; the caller chooses the words shown to the user.
enum class THttpFailure {
  Status = 0,          // an answer of status 400 or more; Detail() is its status line
  ReadTimeout = 1,
  ConnectTimeout = 2,
  ConnectionClosed = 3,
  Aborted = 4,
  BodyTooLarge = 5,
  NoTls = 6,
  Refused = 7,
  HostNotFound = 8,
  CannotStart = 9,
  Transport = 10,      // any other transfer failure; Detail() is the transfer library's own text
  BodyCeiling = 11,    // the decoded body passed the process ceiling (kBodyCeilingBytes)
  HeadersTooLarge = 12,  // the header block passed MaxHeaderBytes
  RequestTimeout = 13,   // the whole request lasted longer than RequestTimeOutMs
  HeadersCut = 14,       // the connection closed in the middle of the header block
  SchemeRefused = 15,    // a URL whose scheme is neither http nor https
  // VerifyPeer: the server's certificate does not lead to a trusted
  // authority, or does not name the host asked for; Detail() is the TLS
  // library's reason. No request was sent.
  CertificateRejected = 16,
};

class EHttpError : public std::runtime_error {
 public:
  EHttpError(THttpErrorKind kind, THttpFailure failure, const std::string &detail = {})
      : std::runtime_error(detail), kind_(kind), failure_(failure) {}
  THttpErrorKind Kind() const noexcept { return kind_; }
  THttpFailure Failure() const noexcept { return failure_; }
  // The figure that goes with the failure (status line, library text), or "".
  std::string Detail() const { return what(); }
  // The class name shown in error log lines ("EHttpError", "EHttpReadTimeout"...).
  virtual const char *ClassName() const noexcept { return "EHttpError"; }

 private:
  THttpErrorKind kind_;
  THttpFailure failure_;
};

class EHttpProtocolError : public EHttpError {
 public:
  EHttpProtocolError(int status, const std::string &statusLine, std::optional<std::int64_t> contentLength = {},
                     std::string contentType = {})
      : EHttpError(THttpErrorKind::Protocol, THttpFailure::Status, statusLine),
        status_(status),
        contentLength_(contentLength),
        contentType_(std::move(contentType)) {}
  int Status() const noexcept { return status_; }
  // "Content-Length" and "Content-Type" of the error answer, as for a response.
  const std::optional<std::int64_t> &ContentLength() const noexcept { return contentLength_; }
  const std::string &ContentType() const noexcept { return contentType_; }
  const char *ClassName() const noexcept override { return "EHttpProtocolError"; }

 private:
  int status_;
  std::optional<std::int64_t> contentLength_;
  std::string contentType_;
};

class EHttpReadTimeout : public EHttpError {
 public:
  explicit EHttpReadTimeout(THttpFailure failure = THttpFailure::ReadTimeout)
      : EHttpError(THttpErrorKind::ReadTimeout, failure) {}
  const char *ClassName() const noexcept override { return "EHttpReadTimeout"; }
};

class EHttpConnectTimeout : public EHttpError {
 public:
  EHttpConnectTimeout() : EHttpError(THttpErrorKind::ConnectTimeout, THttpFailure::ConnectTimeout) {}
  const char *ClassName() const noexcept override { return "EHttpConnectTimeout"; }
};

class EHttpConnClosedGracefully : public EHttpError {
 public:
  explicit EHttpConnClosedGracefully(THttpFailure failure = THttpFailure::ConnectionClosed)
      : EHttpError(THttpErrorKind::ConnClosedGracefully, failure) {}
  const char *ClassName() const noexcept override { return "EHttpConnClosedGracefully"; }
};

class EHttpAborted : public EHttpError {
 public:
  EHttpAborted() : EHttpError(THttpErrorKind::Aborted, THttpFailure::Aborted) {}
  const char *ClassName() const noexcept override { return "EHttpAborted"; }
};

struct THttpProxySettings {
  bool Use = false;
  bool BasicAuthentication = false;
  std::string Password;
  std::int32_t Port = 8080;
  std::string Server;  // host name or address
  std::string UserName;
};

// Called before a redirection is followed, with the absolute target and the
// status of the answer that asked for it. Return true to follow it; false
// stops there and the redirection answer itself is returned.
using THttpRedirectHandler = std::function<bool(const std::string &newUrl, int status)>;
// Called for every cookie the store accepted, once stored.
using THttpCookieHandler = std::function<void(const THttpCookie &cookie)>;

// The largest decoded body any request of the process may bring, whatever the
// settings say: far above the largest page size a walker accepts.
inline constexpr std::uint64_t kBodyCeilingBytes = 64ull * 1024 * 1024;

struct THttpClientSettings {
  std::int32_t ReadTimeOutMs = 5000;     // <= 0: no limit
  std::int32_t ConnectTimeOutMs = 5000;  // <= 0: no limit
  // The whole request, redirections followed by the client included; <= 0: no limit.
  std::int32_t RequestTimeOutMs = 120000;
  // The header block of one answer (status line and every header line).
  std::uint32_t MaxHeaderBytes = 256 * 1024;
  // New cookies one client keeps (the process-wide total is the store's).
  std::size_t MaxCookies = THttpCookieStore::kDefaultMaxCookies;
  bool HandleRedirects = true;           // false: 3xx answers are returned as they are
  std::int32_t MaxRedirects = 20;        // hops followed for one request
  bool EnableTls = true;                 // false: an https URL fails (Other)
  // On: an https server must show a certificate that leads to a trusted
  // authority and names the host asked for, or the request fails in the
  // handshake (CertificateRejected) before anything is sent. Off (the walkers'
  // default): any certificate is taken.
  bool VerifyPeer = false;
  // With VerifyPeer: a PEM file of the authorities trusted instead of the
  // system's store; "" for the system's store.
  std::string CaFile;
  // On: "Accept-Encoding: *" is sent and gzip, deflate (with or without the zlib
  // wrapper), br and zstd bodies are decoded. Off: "Accept-Encoding: identity"
  // is sent instead, so that the server sends bodies we can read as they are,
  // and bodies are never decoded.
  bool HandleCompressed = true;
  bool UseCookies = true;                // the cookie store; off: no cookie is kept or sent
  // Percent-encodes the bytes a URL may not carry as such (controls, blanks,
  // bytes above 0x7E, and " < > \ ^ ` { | }) before sending; existing "%xx"
  // escapes are kept. Off: the URL is sent as given (and may be refused).
  bool ForceEncode = true;
  THttpProxySettings Proxy;
  std::string UserAgent;                 // "User-Agent"; not sent when empty
  std::string Referer;                   // "Referer"; not sent when empty
  // Sent with every request besides the above (Accept "*/*", Accept-Charset "*"
  // and Accept-Language "*" by default; Accept-Encoding is set by HandleCompressed).
  std::vector<std::pair<std::string, std::string>> Headers = {
      {"Accept", "*/*"}, {"Accept-Charset", "*"}, {"Accept-Language", "*"}};
  // > 0: a longer decoded body fails (Other, BodyTooLarge) as soon as its
  // bytes pass the limit. Whatever its value, a body longer than
  // kBodyCeilingBytes fails (Other, BodyCeiling).
  std::uint64_t MaxBodyBytes = 0;
  THttpRedirectHandler OnRedirect;       // none: every redirection is followed
  THttpCookieHandler OnCookie;           // none: cookies are stored silently
  // Called on the requesting thread whenever more of a body has arrived, with
  // the bytes received so far and the length announced (-1 when unknown). It
  // may call Abort() to end the request.
  std::function<void(std::uint64_t received, std::int64_t expected)> OnProgress;
};

struct THttpResponse {
  int StatusCode = 0;
  std::optional<std::int64_t> ContentLength;  // "Content-Length" as announced; none when absent
  std::string ContentType;                    // "Content-Type" as sent; empty when absent
  std::string Body;                           // bytes (decoded); empty for HEAD
  std::string FinalURL;                       // URL of the answer returned (after redirections)
  int Redirections = 0;                       // hops followed
  bool RedirectLimitReached = false;          // a further redirection was refused by MaxRedirects
  std::size_t CookiesRefused = 0;             // new cookies of this request refused by a cookie limit
  // The headers of the returned answer, in order, one "name:value\n" each
  // (blanks around the name and the value taken away; a name holds no colon
  // and no line holds a line break). Kept as one text: an answer costs one
  // block, not two per header. Read them with Header() or ForEachHeader().
  std::string HeaderLines;

  // First header of that name (case-insensitive), empty when absent.
  std::string Header(std::string_view name) const;
  // Calls visit(name, value) for every header, in order.
  template <typename Visit>
  void ForEachHeader(Visit &&visit) const {
    std::string_view rest = HeaderLines;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      const std::size_t colon = line.find(':');
      visit(line.substr(0, colon), line.substr(colon + 1));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
};

class THttpClient {
 public:
  explicit THttpClient(THttpClientSettings settings);
  ~THttpClient();
  THttpClient(const THttpClient &) = delete;
  THttpClient &operator=(const THttpClient &) = delete;

  // One request. Throws EHttpError (see above). A 3xx answer is returned when
  // redirections are off, when the target is not an http or https URL, when the
  // redirect handler refused the hop, when MaxRedirects hops were followed
  // already (RedirectLimitReached), or when the target is an https URL and TLS
  // is off (the handler is called first, so the caller learns the target and
  // can hand it to a client that has TLS).
  THttpResponse Head(const std::string &url);
  THttpResponse Get(const std::string &url);

  // Ends a request in progress at once (it throws EHttpAborted) and makes every
  // later request of this client fail the same way. Any thread.
  void Abort() noexcept;
  bool IsAborted() const noexcept { return aborted_.load(); }

  // New time-outs for the next requests (and for the one in progress, from its
  // next check). Any thread.
  void SetTimeOuts(std::int32_t readMs, std::int32_t connectMs) noexcept;
  std::int32_t ReadTimeOut() const noexcept { return readTimeOutMs_.load(); }
  std::int32_t ConnectTimeOut() const noexcept { return connectTimeOutMs_.load(); }

  // A new "Referer" for the next requests (none sent when empty); the cookies
  // and the open connection are kept. The thread that makes the requests only.
  void SetReferer(std::string referer);

  const THttpClientSettings &Settings() const { return settings_; }
  THttpCookieStore &Cookies() { return cookies_; }

 private:
  struct Impl;
  THttpResponse Request(const std::string &url, bool head);

  THttpClientSettings settings_;
  THttpCookieStore cookies_;
  std::atomic<bool> aborted_{false};
  std::atomic<std::int32_t> readTimeOutMs_;
  std::atomic<std::int32_t> connectTimeOutMs_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace skimbolt
