#pragma once
// The page fetcher of a site walker: its HTTP client, the header and source
// requests of a page with their tries, and the decoding of a page's source to
// UTF-8 as it comes in. It tells what a request left (answer figures, failure,
// redirection, the decoded source) and leaves every decision about the page to
// its walker.
//
// Retries. A header or source request that fails because the server closed
// the connection without answering (and without a redirection) is tried
// again, with a new client, while the tries of the page (header and source
// together) do not exceed "AgentRetry". Time-outs are not retried: they feed
// the walker's slow-site handling instead. After Stop nothing is tried again.
//
// Limits. Whatever a server sends, a request ends: the client caps the
// decoded body (the scanner's size limit while reading, and the process
// ceiling), the header block, the cookies and the whole request's time (see
// AgentSetup.h), and the error line of the page names the limit. A
// redirection is never followed inside the client: its target is handed back
// as the page's new address, and the walker's link intake decides its fate.
//
// Threads and ownership. The walker owns its fetcher; everything runs on the
// walker's own thread except Stop and Abort, which the main thread may call at
// any time: the client is replaced under a mutex so that the one in use can be
// aborted, and a client made after a stop request is aborted at once. The
// capabilities it reads are the walker's working copy (the walker grows their
// time-outs and asks for a new client); log lines go to the walker's outbox.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "crawl/SiteWalkerProxyOptions.h"
#include "platform/HttpClient.h"

namespace skimbolt {

class IRandomSource;
class TOptions;
class TSiteWalkerCapabilities;
class TWalkerOutbox;
class TWorkerThread;

// What the tries of one request of a page left.
struct TFetchOutcome {
  // The page's address as the last try left it: a redirection the client
  // reported replaces the requested one.
  std::string Url;
  // The last try got no answer (time-out, refused connection, aborted...).
  bool Failed = false;
  // The server closed the connection after naming a redirection: the tries
  // end there, and the redirection is followed with a new client.
  bool RedirectOnClose = false;
  // The answer's figures (an error answer's too).
  int Status = 0;
  std::optional<std::int64_t> ContentLength;
  std::string ContentType;
  // Time-out of the last try: 0 none, 1 read, 2 connect.
  std::int32_t TimeOutKind = 0;
  // A source request that was answered: its body as UTF-8 text.
  std::optional<std::string> Source;
  // Set when a try failed: the status detail of the last such try (empty
  // and 0 without "ExtendedErrors").
  std::optional<std::string> StatusDetail;
  std::int32_t StatusDetailId = 0;
};

class TPageFetcher {
 public:
  TPageFetcher(const TOptions *options, const TSiteWalkerCapabilities &capabilities,
               const TSiteWalkerProxyOptions &proxyOptions, bool secureSite, IRandomSource &random,
               TWalkerOutbox &outbox, const TWorkerThread &thread);
  TPageFetcher(const TPageFetcher &) = delete;
  TPageFetcher &operator=(const TPageFetcher &) = delete;

  // ---- Own thread ----
  // A new client from the capabilities as they are now (the previous one
  // goes with its cookies and connection).
  void SetupAgent();
  // Drops the client.
  void ReleaseClient();
  // A new page: its tries start from zero.
  void BeginPage() { pageTries_ = 0; }
  // The header (`header`) or source request of the page at `url`, tried
  // again as told above.
  TFetchOutcome FetchWithTries(bool header, const std::string &url);
  // The referer the next requests send; the same client goes on with its
  // cookies and its connection.
  void SetReferer(std::string referer);

  // ---- Any thread ----
  // No request is tried again from now on.
  void Stop() { retryLimit_ = -1; }
  // Aborts the request in progress.
  void Abort();

 private:
  bool Fetch(bool header, TFetchOutcome &outcome);
  void TakeSource(std::string body, TFetchOutcome &outcome);
  void LogFetchError(const EHttpError &error, const std::string &detail);
  void InstallClient(std::unique_ptr<THttpClient> client);

  const TOptions *const options_;
  const TSiteWalkerCapabilities &capabilities_;
  const TSiteWalkerProxyOptions proxyOptions_;
  const bool secureSite_;
  IRandomSource &random_;
  TWalkerOutbox &outbox_;
  const TWorkerThread &thread_;

  // The client: replaced on the own thread only, under httpMutex_, so that
  // the main thread can abort the current one.
  std::mutex httpMutex_;
  std::unique_ptr<THttpClient> http_;
  std::string referer_;

  // The address of the request in progress, as its log lines name it.
  std::string url_;
  // The request in progress was redirected to another address (url_ holds it).
  bool movedAway_ = false;
  bool stopTries_ = false;
  std::int32_t pageTries_ = 0;
  std::atomic<std::int32_t> retryLimit_;
};

}  // namespace skimbolt
