#include "crawl/PageFetcher.h"

#include <utility>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/AgentSetup.h"
#include "crawl/HttpFailureText.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/WalkerOutbox.h"
#include "platform/WorkerThread.h"
#include "text/PageEncoding.h"

namespace skimbolt {
TPageFetcher::TPageFetcher(const TOptions *options, const TSiteWalkerCapabilities &capabilities,
                           const TSiteWalkerProxyOptions &proxyOptions, bool secureSite, IRandomSource &random,
                           TWalkerOutbox &outbox, const TWorkerThread &thread)
    : options_(options),
      capabilities_(capabilities),
      proxyOptions_(proxyOptions),
      secureSite_(secureSite),
      random_(random),
      outbox_(outbox),
      thread_(thread),
      retryLimit_(capabilities.AgentRetry) {}

TFetchOutcome TPageFetcher::FetchWithTries(bool header, const std::string &url) {
  TFetchOutcome outcome;
  url_ = url;
  stopTries_ = false;
  for (int attempt = 1;; ++attempt) {
    ++pageTries_;
    const bool last = pageTries_ > retryLimit_.load();
    if (outbox_.LogsDetail()) {
      if (attempt == 1)
        outbox_.LogDetail(url_ + GetCatalogText(header ? msg::HeaderAcquisition : msg::SourceAcquisition));
      else
        outbox_.LogDetail(url_ + FormatCatalog(GetCatalogText(header ? msg::HeaderAcquisitionTry
                                                                     : msg::SourceAcquisitionTry),
                                               {attempt}));
    }
    // Only the outcome of the last try counts: a failed try that is repeated
    // must not make a good answer look failed.
    outcome.Failed = false;
    const bool answered = Fetch(header, outcome);
    if (!answered || stopTries_ || last || thread_.Terminated()) break;
  }
  outcome.Url = url_;
  return outcome;
}

bool TPageFetcher::Fetch(bool header, TFetchOutcome &outcome) {
  stopTries_ = true;
  outcome.TimeOutKind = 0;
  outcome.Status = 0;
  outcome.ContentLength.reset();
  outcome.ContentType.clear();
  movedAway_ = false;
  bool result = true;
  THttpClient *client = http_.get();  // replaced only by this thread
  const auto failed = [this, &outcome](const EHttpError &error) {
    outcome.Failed = true;
    outcome.StatusDetail = capabilities_.ExtendedErrors ? " (" + HttpFailureText(error) + ")" : std::string();
    outcome.StatusDetailId = capabilities_.ExtendedErrors ? HttpFailureTextId(error) : 0;
  };
  try {
    if (!client) throw EHttpAborted();
    THttpResponse response = header ? client->Head(url_) : client->Get(url_);
    outcome.Status = response.StatusCode;
    if (response.CookiesRefused > 0) {
      outbox_.LogDetail(url_ + FormatCatalog(GetCatalogText(msg::LogCookiesRefused),
                                             {response.CookiesRefused, client->Cookies().MaxCookies(),
                                              client->Cookies().MaxCookiesTotal()}));
    }
    outcome.ContentLength = response.ContentLength;
    outcome.ContentType = std::move(response.ContentType);
    // Pages are decoded once, here: from now on the page is UTF-8 text.
    if (!header) TakeSource(std::move(response.Body), outcome);
  } catch (const EHttpProtocolError &error) {
    // The error answer's own media figures: a server error sent as a page is
    // not refused for a media type it did not lack.
    outcome.Status = error.Status();
    outcome.ContentLength = error.ContentLength();
    outcome.ContentType = error.ContentType();
    LogFetchError(error, std::to_string(error.Status()));
  } catch (const EHttpError &error) {
    LogFetchError(error, HttpFailureText(error));
    switch (error.Kind()) {
      case THttpErrorKind::ReadTimeout:
        outcome.TimeOutKind = 1;
        failed(error);
        break;
      case THttpErrorKind::ConnectTimeout:
        outcome.TimeOutKind = 2;
        failed(error);
        break;
      case THttpErrorKind::ConnClosedGracefully:
        if (movedAway_ && !url_.empty()) {
          outcome.RedirectOnClose = true;
          result = false;
          stopTries_ = false;
        } else {
          SetupAgent();
          failed(error);
          stopTries_ = false;  // worth another try with the new client
        }
        break;
      default:
        failed(error);
        break;
    }
  }
  return result;
}

void TPageFetcher::TakeSource(std::string body, TFetchOutcome &outcome) {
  TPageText page = DecodePage(std::move(body), outcome.ContentType, kBodyCeilingBytes);
  // A page that grows past the process ceiling as it is decoded fails as
  // one whose bytes passed it (Fetch logs and marks it).
  if (page.Cut) throw EHttpError(THttpErrorKind::Other, THttpFailure::BodyCeiling);
  outcome.Source = std::move(page.Text);
  if (!outbox_.LogsDetail() || outcome.Source->empty()) return;
  const std::string encoding(TextEncodingName(page.Encoding.Encoding));
  // One word per encoding source, consecutive ids in the order of TEncodingSource.
  const int source = msg::LogEncodingSourceWord + static_cast<int>(page.Encoding.Source);
  outbox_.LogDetail(url_ + FormatCatalog(GetCatalogText(msg::LogPageEncoding), {encoding, GetCatalogText(source)}));
  if (page.Replaced > 0)
    outbox_.LogDetail(url_ + FormatCatalog(GetCatalogText(msg::LogUndecodable),
                                           {static_cast<std::int64_t>(page.Replaced), encoding}));
}

void TPageFetcher::LogFetchError(const EHttpError &error, const std::string &detail) {
  outbox_.LogDetail(url_ + GetCatalogText(msg::LogErrorSuffix) + "\"" + error.ClassName() + " : " + detail + "\"");
}

void TPageFetcher::SetupAgent() {
  const TSiteWalkerCapabilities &caps = capabilities_;
  THttpClientSettings settings = MakeAgentSettings(caps, &proxyOptions_, secureSite_, random_);
  ApplyAgentLimits(settings, caps, options_);
  referer_ = settings.Referer;
  // A redirection is never followed inside the client: its target goes
  // through the walker's own rules (same site or not, limits) as a page or a
  // site of its own.
  settings.OnRedirect = [this](const std::string &newUrl, int status) {
    if (!capabilities_.AgentHandleRedirects) return false;
    outbox_.LogDetail(url_ + FormatCatalog(GetCatalogText(msg::RedirectedCode), {newUrl, status}));
    // The client never follows a redirection: one request moves once at most.
    if (newUrl != url_) movedAway_ = true;
    url_ = newUrl;
    return false;
  };
  if (caps.AgentCookiesManagerUse) {
    settings.OnCookie = [this](const THttpCookie &cookie) {
      outbox_.LogDetail(url_ + FormatCatalog(GetCatalogText(msg::LogCookie),
                                             {cookie.Path, cookie.Domain, cookie.ExpiresText, cookie.Value}));
    };
  }
  InstallClient(std::make_unique<THttpClient>(std::move(settings)));
}

void TPageFetcher::ReleaseClient() { InstallClient(nullptr); }

void TPageFetcher::InstallClient(std::unique_ptr<THttpClient> client) {
  std::unique_ptr<THttpClient> old;
  {
    std::lock_guard lock(httpMutex_);
    old = std::move(http_);
    http_ = std::move(client);
    // A stop that came while the client was being made applies to it too.
    if (http_ && thread_.Terminated()) http_->Abort();
  }
}

void TPageFetcher::SetReferer(std::string referer) {
  referer_ = std::move(referer);
  if (http_) http_->SetReferer(referer_);
}

void TPageFetcher::Abort() {
  std::lock_guard lock(httpMutex_);
  if (http_) http_->Abort();
}

}  // namespace skimbolt
