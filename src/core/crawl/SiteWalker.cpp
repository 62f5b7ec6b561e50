#include "crawl/SiteWalker.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "analysis/im/ImResults.h"
#include "analysis/im/LinkClassifier.h"
#include "analysis/page/AttributeValueReader.h"
#include "analysis/page/PageAnalysis.h"
#include "analysis/rules/RuleLists.h"
#include "analysis/rules/RuleMatching.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/AgentIdentity.h"
#include "crawl/AgentSetup.h"
#include "crawl/HttpFailureText.h"
#include "crawl/LogSink.h"
#include "crawl/PausePolicy.h"
#include "crawl/ScanSettings.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteItem.h"
#include "crawl/UriPath.h"
#include "crawl/WalkerEndListener.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/RegExpr.h"
#include "text/ListTests.h"
#include "text/PageEncoding.h"

namespace skimbolt {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Scheme index from which a link text is not a page (1 http, 2 https).
constexpr int kFirstForeignScheme = 3;

std::shared_ptr<TMainThreadCallQueue> CallsOf(const TProgram &program) {
  return program.Dispatcher ? program.Dispatcher->Calls() : TMainThreadDispatcher::InstalledCalls();
}

}  // namespace

struct TSiteWalker::TReport : TWalkCounters {
  TSiteState State = ssWalking;
  std::string StatusDetail;
  std::int32_t StatusDetailId = 0;
  std::string CurrentURL;
};

// ---- Creation -----------------------------------------------------------------

TSiteWalker::TSiteWalker(const TProgram &program, TSiteItem &item, bool mayAddPages, bool mayAddSites,
                         std::uint8_t verbosity, const TSiteWalkerProxyOptions &proxyOptions, IRandomSource *random)
    : TWorkerThread(CallsOf(program)),
      program_(program),
      item_(&item),
      random_(random ? random : &TProgramRandom::Instance()),
      capabilities_(CloneCapabilities(*item.Capabilities)),
      baseCapabilities_(CloneCapabilities(*item.Capabilities)),
      proxyOptions_(proxyOptions),
      collector_(static_cast<IImCollectionHost &>(*this)),
      mayAddSites_(mayAddSites),
      mayAddPages_(mayAddPages),
      verbosity_(verbosity),
      retryLimit_(0) {
  item.SetState(ssWalking);
  statusDetail_ = item.StatusDetail;
  statusDetailId_ = item.StatusDetailId;
  currentURL_ = startURL_ = item.URL;
  rootURI_ = TURI(currentURL_);
  siteLevel_ = item.Level;
  if (item.Resume) {
    ResumeFrom(item);
  } else if (rootURI_.IsValid() && AddPageFrom(rootURI_, currentURL_, false) && item.RedirectHops > 0) {
    redirectHops_[rootURI_.GetFullURL()] = item.RedirectHops;
  }
  retryLimit_ = capabilities_->AgentRetry;
  item.Walker = this;
}

TSiteWalker::~TSiteWalker() { StopAndWait(); }

namespace {
std::atomic<std::size_t> gLiveWalkers{0};
}  // namespace

TSiteWalker::TLiveCount::TLiveCount() noexcept { gLiveWalkers.fetch_add(1, std::memory_order_relaxed); }
TSiteWalker::TLiveCount::~TLiveCount() { gLiveWalkers.fetch_sub(1, std::memory_order_release); }
std::size_t TSiteWalker::LiveWalkers() noexcept { return gLiveWalkers.load(std::memory_order_acquire); }

void TSiteWalker::ResumeFrom(TSiteItem &item) {
  const TSiteResume &resume = *item.Resume;
  {
    std::lock_guard lock(mutex_);
    for (const std::string &url : resume.Done) frontier_.AddTaken(url);
    for (const std::string &url : resume.Queued) frontier_.AddPending(url);
    pagesAdded_ = pagesAddedHere_ = static_cast<std::int32_t>(resume.Done.size() + resume.Queued.size());
    pagesRejected_ = std::max(item.PagesRejected, 0);
  }
  pagesScanned_ = static_cast<std::int32_t>(resume.Done.size());
  sitesAdded_ = sitesAddedHere_ = std::max(item.LinksFound, 0);
  itemsFound_ = std::max(item.ItemsFound, 0);
  itemPagesRejected_ = std::max(item.ItemPagesRejected, 0);
  itemsRejected_ = std::max(item.ItemsRejected, 0);
  // The start page was walked in the first run: the final state is that of
  // a walk that got past its first page.
  firstPage_ = resume.Done.empty();
  item.Resume.reset();
}

TSiteWalker *TSiteWalker::Launch(const TProgram &program, TSiteItem &item, bool mayAddPages, bool mayAddSites,
                                 std::uint8_t verbosity, const TSiteWalkerProxyOptions &proxyOptions,
                                 std::uint32_t affinityMask, TWalkerPriority priority) {
  auto walker = std::make_unique<TSiteWalker>(program, item, mayAddPages, mayAddSites, verbosity, proxyOptions);
  walker->SetFreeOnTerminate(true);
  walker->SetIdlePriority(priority == TWalkerPriority::Idle);
  walker->SetBatchScheduling(priority == TWalkerPriority::Batch);
  walker->SetAffinityMask(affinityMask);
  try {
    walker->Start();
  } catch (...) {
    item.Walker = nullptr;
    throw;
  }
  return walker.release();  // the thread owns it now
}

// ---- Thread body ------------------------------------------------------------

void TSiteWalker::Execute() {
  running_ = true;
  try {
    if (program_.Options) {
      capabilities_->ReloadLive(*program_.Options);
      baseCapabilities_->ReloadLive(*program_.Options);
    }
    SetupAgent();
    ReportOwn();
    pageError_ = false;
    blackListed_ = false;
    walkerRulesOk_ = true;
    clientErrorMark_ = redirectedMark_ = refusedMark_ = slowMark_ = false;
    WalkPages();
    FinalState();
  } catch (const std::system_error &) {
    state_ = ssThreadError;
  } catch (...) {
    state_ = ssUnknown;
  }
  walkDone_ = true;
  if (cancelled_) state_ = ssCanceled;
  try {
    Finish();
  } catch (...) {
  }
}

void TSiteWalker::WalkPages() {
  const TRuleLists *rules = program_.RuleLists;
  while (!StopRequested() && !walkDone_) {
    collector_.ClearPending();
    std::optional<std::string> next;
    {
      std::lock_guard lock(mutex_);
      next = frontier_.TakeNext();
    }
    if (!next) {
      walkDone_ = true;
      continue;
    }
    currentURL_ = std::move(*next);
    const std::string taken = program_.Journal ? currentURL_ : std::string();
    pageFindings_.clear();
    ReportOwn();
    if (capabilities_->WalkerUseBlackList && rules)
      blackListed_ = MatchRuleList(currentURL_, rules->BlackList, static_cast<IPageAnalysisHost *>(this));
    if (!blackListed_) DoPage();
    // A page cut short by a stop is walked again when the walk goes on.
    if (program_.Journal && !StopRequested()) program_.Journal->PageDone(startURL_, taken, std::move(pageFindings_));
    if (walkDone_) return;  // a time-out ended the walk: no pause
    Pause();
  }
}

void TSiteWalker::DoPage() {
  pageError_ = false;
  // A page that brings no body must not be analysed with the previous one's.
  source_.clear();
  pageTries_ = 0;
  sitesAddedSnapshot_ = sitesAdded_;
  itemsFoundSnapshot_ = itemsFound_;
  {
    std::lock_guard lock(mutex_);
    pagesAddedSnapshot_ = pagesAdded_;
  }
  if (firstPage_) {
    ReportOwn();
    LogDetail(GetCatalogText(msg::LogBeginPrefix) + currentURL_);
  }
  fetchStart_ = std::chrono::steady_clock::now();
  HeaderPhase();
  if (walkDone_) return;
  if (!(clientErrorMark_ || redirectedMark_ || refusedMark_ || slowMark_)) SourcePhase();
  PageEnd();
}

void TSiteWalker::HeaderPhase() {
  stopTries_ = false;
  if (!FetchWithTries(true)) return;
  const TSiteWalkerCapabilities &caps = *capabilities_;
  if (lastStatus_ / 100 == 4) {
    source_.clear();
    stopTries_ = pageError_ = clientErrorMark_ = true;
    return;
  }
  if (currentURL_ != urlBeforeFetch_ && !currentURL_.empty()) {
    source_.clear();
    FollowRedirect(false);
    redirectedMark_ = true;
    return;
  }
  // Size and type are those of an answer: a fetch that got none (time-out,
  // failure) is not refused for its missing media type.
  if (!pageError_) {
    if (caps.ScannerLimitSize && lastContentLength_ &&
        *lastContentLength_ > static_cast<std::int64_t>(caps.ScannerMaxSize) * 1024) {
      source_.clear();
      LogDetail(currentURL_ + GetCatalogText(msg::AbortedMediaSizeExceeds));
      refusedMark_ = true;
      return;
    }
    if (caps.ScannerLimitMimeType && program_.RuleLists &&
        !StartsWithAny(lastContentType_, program_.RuleLists->MimeTypes)) {
      source_.clear();
      LogDetail(currentURL_ + GetCatalogText(msg::LogTypeRefused));
      refusedMark_ = true;
      return;
    }
  }
  if (timeOutKind_ == 1 || timeOutKind_ == 2) {
    if (!caps.SiteSlow) {
      walkDone_ = true;
      return;
    }
    if (caps.SiteSlowAdapt) GrowTimeOuts();
    slowMark_ = true;
  }
}

void TSiteWalker::SourcePhase() {
  stopTries_ = false;
  if (!FetchWithTries(false)) return;
  if (currentURL_ != urlBeforeFetch_ && !currentURL_.empty()) {
    FollowRedirect(false);
    redirectedMark_ = true;
  }
}

void TSiteWalker::PageEnd() {
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - fetchStart_).count();
  RecordResponseTime(elapsed % kMsPerDay);
  const bool analyse = !source_.empty() && !pageError_ && !StopRequested();
  // A regular-expression failure stays with its page: the identifiers found
  // so far are collected, and the walk goes on with the next page.
  try {
    if (analyse) AnalysePage(static_cast<IPageAnalysisHost &>(*this));
  } catch (const ERuleFailure &error) {
    RuleFailed(error.Failure());
  } catch (const ERegExpr &error) {
    LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::LogPageSkipped), {error.ErrorCode()}));
  }
  try {
    collector_.CollectPendingIms();
  } catch (const ERuleFailure &error) {
    RuleFailed(error.Failure());
  } catch (const ERegExpr &error) {
    LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::LogPageSkipped), {error.ErrorCode()}));
  }
  if (analyse && program_.Log && verbosity_ >= 1) {
    std::int32_t pagesAdded = 0;
    {
      std::lock_guard lock(mutex_);
      pagesAdded = pagesAdded_;
    }
    LogSummary(currentURL_ + FormatCatalog(GetCatalogText(msg::ScannedFoundLinkS),
                                           {sitesAdded_ - sitesAddedSnapshot_, pagesAdded - pagesAddedSnapshot_,
                                            itemsFound_ - itemsFoundSnapshot_}));
  }
  if (!followingRedirect_) ++pagesScanned_;
  followingRedirect_ = false;
}

void TSiteWalker::FinalState() {
  state_ = ssTerminated;
  if (!firstPage_) return;
  if (source_.empty()) state_ = ssUnknown;
  if (pageError_) state_ = ssNoResponse;
  if (clientErrorMark_) state_ = ssHeaderInaccessible;
  if (redirectedMark_) state_ = ssRedirected;
  if (refusedMark_) state_ = ssRootMediaRefused;
  if (!walkerRulesOk_) state_ = ssWalkerRules;
  if (blackListed_) state_ = ssBlackListed;
}

void TSiteWalker::Finish() {
  ReportOwn();
  running_ = false;
  LogDetail(GetCatalogText(msg::LogEndPrefix) + currentURL_);
  InstallClient(nullptr);
  {
    std::lock_guard lock(mutex_);
    frontier_.Clear();
  }
  // The last call into the main thread: afterwards nothing there reaches us.
  // The queued calls ran before it; whatever they left is written here.
  Synchronize([this] {
    DrainOutbox();
    if (item_->Walker == static_cast<ISiteWalkerControl *>(this)) item_->Walker = nullptr;
    if (program_.WalkerEnds) program_.WalkerEnds->WalkerLetGo();
  });
}

// ---- Fetching ---------------------------------------------------------------

bool TSiteWalker::FetchWithTries(bool header) {
  bool result = true;
  const bool errorBefore = pageError_;
  for (int attempt = 1;; ++attempt) {
    ++pageTries_;
    const bool last = pageTries_ > retryLimit_.load();
    if (LogsDetail()) {
      if (attempt == 1)
        LogDetail(currentURL_ + GetCatalogText(header ? msg::HeaderAcquisition : msg::SourceAcquisition));
      else
        LogDetail(
            currentURL_ +
            FormatCatalog(GetCatalogText(header ? msg::HeaderAcquisitionTry : msg::SourceAcquisitionTry), {attempt}));
    }
    // Only the outcome of the last try counts: a failed try that is repeated
    // must not make a good answer look failed.
    if (attempt > 1) pageError_ = errorBefore;
    if (header) clientErrorMark_ = redirectedMark_ = refusedMark_ = slowMark_ = false;
    result = Fetch(header);
    if (!result || stopTries_ || last || StopRequested()) break;
  }
  return result;
}

bool TSiteWalker::Fetch(bool header) {
  stopTries_ = true;
  timeOutKind_ = 0;
  bool result = true;
  urlBeforeFetch_ = currentURL_;
  lastStatus_ = 0;
  lastContentLength_.reset();
  lastContentType_.clear();
  THttpClient *client = http_.get();  // replaced only by this thread
  const auto failed = [this](const EHttpError &error) {
    pageError_ = true;
    statusDetail_ = capabilities_->ExtendedErrors ? " (" + HttpFailureText(error) + ")" : std::string();
    statusDetailId_ = capabilities_->ExtendedErrors ? HttpFailureTextId(error) : 0;
  };
  try {
    if (!client) throw EHttpAborted();
    THttpResponse response = header ? client->Head(currentURL_) : client->Get(currentURL_);
    lastStatus_ = response.StatusCode;
    if (response.CookiesRefused > 0) {
      LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::LogCookiesRefused),
                                            {response.CookiesRefused, client->Cookies().MaxCookies(),
                                             client->Cookies().MaxCookiesTotal()}));
    }
    lastContentLength_ = response.ContentLength;
    lastContentType_ = std::move(response.ContentType);
    // Pages are decoded once, here: from now on the page is UTF-8 text.
    if (!header) TakeSource(std::move(response.Body));
  } catch (const EHttpProtocolError &error) {
    // The error answer's own media figures: a server error sent as a page is
    // not refused for a media type it did not lack.
    lastStatus_ = error.Status();
    lastContentLength_ = error.ContentLength();
    lastContentType_ = error.ContentType();
    LogFetchError(error, std::to_string(error.Status()));
  } catch (const EHttpError &error) {
    LogFetchError(error, HttpFailureText(error));
    switch (error.Kind()) {
      case THttpErrorKind::ReadTimeout:
        timeOutKind_ = 1;
        failed(error);
        break;
      case THttpErrorKind::ConnectTimeout:
        timeOutKind_ = 2;
        failed(error);
        break;
      case THttpErrorKind::ConnClosedGracefully:
        if (currentURL_ != urlBeforeFetch_ && !currentURL_.empty()) {
          FollowRedirect(true);
          result = false;
          stopTries_ = false;
          pageError_ = false;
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

void TSiteWalker::TakeSource(std::string body) {
  TPageText page = DecodePage(std::move(body), lastContentType_);
  source_ = std::move(page.Text);
  if (!LogsDetail() || source_.empty()) return;
  const std::string encoding(TextEncodingName(page.Encoding.Encoding));
  // One word per encoding source, consecutive ids in the order of TEncodingSource.
  const int source = msg::LogEncodingSourceWord + static_cast<int>(page.Encoding.Source);
  LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::LogPageEncoding), {encoding, GetCatalogText(source)}));
  if (page.Replaced > 0)
    LogDetail(currentURL_ +
              FormatCatalog(GetCatalogText(msg::LogUndecodable), {static_cast<std::int64_t>(page.Replaced), encoding}));
}

void TSiteWalker::LogFetchError(const EHttpError &error, const std::string &detail) {
  LogDetail(currentURL_ + GetCatalogText(msg::LogErrorSuffix) + "\"" + error.ClassName() + " : " + detail + "\"");
}

void TSiteWalker::SetupAgent() {
  const TSiteWalkerCapabilities &caps = *capabilities_;
  THttpClientSettings settings = MakeAgentSettings(caps, &proxyOptions_, rootURI_.Protocol == "https", *random_);
  ApplyAgentLimits(settings, caps, program_.Options);
  userAgent_ = settings.UserAgent;
  referer_ = settings.Referer;
  // A redirection is never followed inside the client: its target goes
  // through the walker's own rules (same site or not, limits) as a page or a
  // site of its own.
  settings.OnRedirect = [this](const std::string &newUrl, int status) {
    if (!capabilities_->AgentHandleRedirects) return false;
    LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::RedirectedCode), {newUrl, status}));
    currentURL_ = newUrl;
    return false;
  };
  if (caps.AgentCookiesManagerUse) {
    settings.OnCookie = [this](const THttpCookie &cookie) {
      LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::LogCookie),
                                            {cookie.Path, cookie.Domain, cookie.ExpiresText, cookie.Value}));
    };
  }
  InstallClient(std::make_unique<THttpClient>(std::move(settings)));
}

void TSiteWalker::InstallClient(std::unique_ptr<THttpClient> client) {
  std::unique_ptr<THttpClient> old;
  {
    std::lock_guard lock(httpMutex_);
    old = std::move(http_);
    http_ = std::move(client);
    // A stop that came while the client was being made applies to it too.
    if (http_ && Terminated()) http_->Abort();
  }
}

void TSiteWalker::GrowTimeOuts() {
  TSiteWalkerCapabilities &caps = *capabilities_;
  caps.ReadTimeOut = GrowTimeOut(caps.ReadTimeOut, baseCapabilities_->ReadTimeOut, caps.SiteSlowAdaptMaxFactor);
  caps.ConnectTimeOut =
      GrowTimeOut(caps.ConnectTimeOut, baseCapabilities_->ConnectTimeOut, caps.SiteSlowAdaptMaxFactor);
  SetupAgent();
}

void TSiteWalker::UpdateReferer() {
  const TSiteWalkerCapabilities &caps = *capabilities_;
  bool changed = false;
  if (firstPage_ && caps.AgentFurtiveMode) {
    referer_ = startURL_;
    changed = true;
  }
  if (caps.AgentHumanBehaviour && caps.AgentFurtiveMode && DrawRefererChange(*random_)) {
    std::lock_guard lock(mutex_);
    referer_ = frontier_.RandomUrl(*random_);
    changed = true;
  }
  // The same client goes on with its cookies and its connection.
  if (changed && http_) http_->SetReferer(referer_);
}

void TSiteWalker::Pause() {
  {
    std::lock_guard lock(mutex_);
    if (!frontier_.HasPending()) return;
  }
  if (StopRequested()) return;
  const TSiteWalkerCapabilities &caps = *capabilities_;
  const TPauseInputs in = MakePauseInputs(caps, minResponseTime_, avgResponseTime_, responseSamples_);
  if (!PauseWanted(in)) {
    ReportOwn();
    return;
  }
  const std::int64_t pause = ComputePause(in, *random_);
  if (pause > 0) {
    state_ = ssPaused;
    ReportOwn();
    WaitPause(pause);
    state_ = ssWalking;
  }
  ReportOwn();
}

bool TSiteWalker::WaitPause(std::int64_t ms) {
  // A stop request ends the pause at once.
  std::unique_lock lock(pauseMutex_);
  return !pauseCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Terminated(); });
}

void TSiteWalker::RecordResponseTime(std::int64_t elapsedMs) {
  // Below the "no answer yet" mark, which a measured time must never look like.
  const auto time = static_cast<std::int32_t>(std::clamp<std::int64_t>(elapsedMs, 0, kNoResponseTime - 1));
  minResponseTime_ = std::min(minResponseTime_, time);
  maxResponseTime_ = std::max(maxResponseTime_, time);
  avgResponseTime_ = static_cast<std::int32_t>(
      RoundHalfEven(time + static_cast<std::int64_t>(avgResponseTime_) * responseSamples_, responseSamples_ + 1));
  ++responseSamples_;
}

// ---- Frontier and link intake -----------------------------------------------

void TSiteWalker::FollowRedirect(bool newClient) {
  const TRuleLists *rules = program_.RuleLists;
  static const std::vector<std::string> kNone;
  const TURI base(urlBeforeFetch_);
  const TURI target = TURI::CreateResolved(currentURL_, true, base, rules ? rules->RedirectFinder.RE : kNone,
                                           rules ? rules->RedirectCleaner.RE : kNone);
  followingRedirect_ = true;
  if (target.IsValid()) {
    const TSiteWalkerCapabilities &caps = *capabilities_;
    // Hops of the chain that led here, this one included.
    const auto known = redirectHops_.find(urlBeforeFetch_);
    const std::int32_t hops = (known == redirectHops_.end() ? 0 : known->second) + 1;
    const std::string full = target.GetFullURL();
    if (hops > caps.AgentMaxRedirects) {
      LogDetail(urlBeforeFetch_ + FormatCatalog(GetCatalogText(msg::LogRedirectHops), {full, caps.AgentMaxRedirects}));
    } else if (target.SameSite) {
      bool pageLimitReached = false;
      {
        std::lock_guard lock(mutex_);
        pageLimitReached = pagesAddedHere_ >= caps.WalkerDefaultMaxPage;
      }
      if (pageLimitReached) {
        LogDetail(urlBeforeFetch_ +
                  FormatCatalog(GetCatalogText(msg::LogRedirectPages), {full, caps.WalkerDefaultMaxPage}));
      } else if (AddPageFrom(target, currentURL_, true)) {
        redirectHops_[full] = hops;
      }
      firstPage_ = false;
    } else {
      OfferRedirectedSite(full, hops);
    }
  }
  currentURL_ = urlBeforeFetch_;
  if (newClient) SetupAgent();
  source_.clear();
}

bool TSiteWalker::AddPage(const TURI &uri, std::string_view linkText) {
  return AddPageFrom(uri, linkText, false);
}

bool TSiteWalker::AddPageFrom(const TURI &uri, std::string_view linkText, bool followingRedirect) {
  if (StopRequested() || walkDone_ || !mayAddPages_) return false;
  const TSiteWalkerCapabilities &caps = *capabilities_;
  if (SchemeIndex(linkText) >= kFirstForeignScheme || (uri.Protocol == "https" && !caps.AgentHandleSSL)) {
    std::lock_guard lock(mutex_);
    ++pagesRejected_;
    return false;
  }
  std::string full = uri.GetFullURL();
  // A known page is refused below without counting, like a refused
  // extension: testing it first spares the extension test to most links.
  {
    std::lock_guard lock(mutex_);
    if (frontier_.IsKnown(full)) return false;
  }
  if (caps.ScannerExtensionFilter && program_.RuleLists && EndsWithAny(uri.Document, program_.RuleLists->Extensions))
    return false;
  bool added = false;
  {
    std::lock_guard lock(mutex_);
    const std::int32_t depth = PathDepthOf(uri.Path) - PathDepthOf(rootURI_.Path);
    // A redirection target counts against the page limit like any page;
    // its chain is bounded by the redirection limit (see FollowRedirect).
    if (pagesAddedHere_ < caps.WalkerDefaultMaxPage &&
        (followingRedirect || (depth >= 0 && depth < caps.WalkerDefaultDepthPage)) && !frontier_.IsKnown(full)) {
      frontier_.AddPending(full);
      added = true;
      ++pagesAddedHere_;
      ++pagesAdded_;
    }
  }
  if (added && program_.Journal) program_.Journal->PageQueued(startURL_, full.substr(0, full.find(kFrontierSeparator)));
  if (added && LogsDetail()) LogDetail(GetCatalogText(msg::AddedPage) + full);
  return added;
}

void TSiteWalker::AddPageRejected() {
  std::lock_guard lock(mutex_);
  ++pagesRejected_;
}

void TSiteWalker::OfferSite(const TURI &uri) {
  if (StopRequested() || !mayAddSites_) return;
  const TSiteWalkerCapabilities &caps = *capabilities_;
  if (sitesAddedHere_ < caps.WalkerDefaultMaxSite && siteLevel_ < caps.WalkerDefaultDepthSite) {
    try {
      Synchronize([this, url = uri.GetFullURL()] { AddFoundSite(url); });
    } catch (...) {
    }
  }
}

void TSiteWalker::OfferRedirectedSite(const std::string &url, std::int32_t hops) {
  // The site moved: its new address is walked as a site of the same level,
  // neither counted against the site limit nor refused at the last level.
  // A chain over ever new hosts is bounded by the redirections it carries
  // from site to site (see FollowRedirect).
  if (StopRequested() || !mayAddSites_) return;
  try {
    Synchronize([this, &url, hops] {
      if (program_.SiteAdder && program_.SiteAdder->AddRedirectedSite(siteLevel_, *capabilities_, url, hops))
        LogDetail(GetCatalogText(msg::AddedSite) + url);
    });
  } catch (...) {
  }
}

void TSiteWalker::AddFoundSite(const std::string &url) {
  if (!program_.SiteAdder) return;
  const int level = std::min(siteLevel_ + 1, 255);
  if (!program_.SiteAdder->AddSite(false, false, false, -1, static_cast<std::uint8_t>(level), *capabilities_, url))
    return;
  ++sitesAddedHere_;
  ++sitesAdded_;
  LogDetail(GetCatalogText(msg::AddedSite) + url);
}

const TURI &TSiteWalker::CurrentBase() {
  if (baseText_ != currentURL_ || baseText_.empty()) {
    baseText_ = currentURL_;
    base_ = TURI(currentURL_);
    // A secure page's links are refused and counted while secure pages are
    // off: they take the general path.
    plainBase_ = base_.Protocol == "https" && !capabilities_->AgentHandleSSL ? TPlainLinkBase() : TPlainLinkBase(base_);
  }
  return base_;
}

bool TSiteWalker::KnownPlainLink(std::string_view link) {
  CurrentBase();
  if (!PlainLinkFullURL(link, plainBase_, plainFull_)) return false;
  std::lock_guard lock(mutex_);
  return frontier_.IsKnown(plainFull_);
}

void TSiteWalker::TakeLinks(std::string_view keyword, std::string_view text, int minKind) {
  if (StopRequested() || keyword.empty() || text.empty()) return;
  const TRuleLists *rules = program_.RuleLists;
  static const std::vector<std::string> kNone;
  TAttributeValueReader reader(keyword, text, tagLower_);
  std::string &value = linkValue_;
  while (reader.Next(value)) {
    const TLinkKind kind = ClassifyLink(value);
    if (LinkKindCode(kind) <= minKind) return;
    if (kind == kLinkPage || kind == kLinkSecurePage) {
      // Most links of a page lead to pages the walker knows already; a plain
      // one is recognised without resolving it.
      if (KnownPlainLink(value)) continue;
      const TURI resolved = TURI::CreateResolved(value, true, CurrentBase(), rules ? rules->RedirectFinder.RE : kNone,
                                                 rules ? rules->RedirectCleaner.RE : kNone);
      if (!resolved.IsValid()) continue;
      if (resolved.SameSite) {
        if (!resolved.Redirected)
          AddPageFrom(resolved, value, followingRedirect_);
        else if (capabilities_->AgentHandleScriptedRedirects)
          OfferSite(resolved);
      } else if (!capabilities_->WalkerNoEvasion) {
        OfferSite(resolved);
      }
      continue;
    }
    if (kind == kLinkSkypeStatusRoot) continue;
    const std::optional<TImNetwork> network = NetworkOfLinkKind(kind);
    if (!network) continue;
    if (collectAllowed_)
      collector_.QueueImLink(value, *network);
    else
      ++itemsRejected_;
  }
}

// ---- Reports and log lines ----------------------------------------------------

TSiteWalker::TReport TSiteWalker::MakeReport() const {
  TReport report;
  report.State = state_;
  report.StatusDetail = statusDetail_;
  report.StatusDetailId = statusDetailId_;
  report.CurrentURL = currentURL_;
  report.LinksFound = sitesAdded_;
  report.PagesScanned = pagesScanned_;
  report.ItemsFound = itemsFound_;
  report.MinResponseTime = minResponseTime_;
  report.MaxResponseTime = maxResponseTime_;
  report.AvgResponseTime = avgResponseTime_;
  report.ItemPagesRejected = itemPagesRejected_;
  report.ItemsRejected = itemsRejected_;
  std::lock_guard lock(mutex_);
  report.PagesAdded = pagesAdded_;
  report.PagesRejected = pagesRejected_;
  return report;
}

void TSiteWalker::ApplyReport(const TReport &report) {
  TSiteItem &item = *item_;
  item.State = report.State;
  item.StatusDetail = report.StatusDetail;
  item.StatusDetailId = report.StatusDetailId;
  static_cast<TWalkCounters &>(item) = report;
  item.RewriteRow(report.State == ssWalking ? report.CurrentURL : std::string("-"));
}

void TSiteWalker::ReportOwn() {
  if (state_ == reportedState_ && currentURL_ == reportedURL_) return;
  reportedState_ = state_;
  reportedURL_ = currentURL_;
  auto report = std::make_shared<const TReport>(MakeReport());
  {
    std::lock_guard lock(mutex_);
    lastReport_ = std::move(report);
  }
  std::unique_lock lock(outboxMutex_);
  outboxReport_ = true;
  PostOutbox(lock);
}

void TSiteWalker::SendLogLine(int level, std::string line) {
  if (OnMainThread()) {
    // Lines the walker sent before come first.
    DrainOutbox();
    WriteLogLine(program_.Log, verbosity_, level, line);
    return;
  }
  std::unique_lock lock(outboxMutex_);
  outboxLines_.emplace_back(level, std::move(line));
  PostOutbox(lock);
}

void TSiteWalker::PostOutbox(std::unique_lock<std::mutex> &outboxLock) {
  if (outboxQueued_) return;
  outboxQueued_ = true;
  outboxLock.unlock();
  // Reports and log lines are not worth waking the main thread for each.
  if (Queue([this] { DrainOutbox(); }, TMainThreadCallQueue::TPostTiming::Deferred)) return;
  // Refused: the main thread has let go of this walker.
  outboxLock.lock();
  outboxQueued_ = false;
  outboxLines_.clear();
  outboxReport_ = false;
}

void TSiteWalker::DrainOutbox() {
  std::vector<std::pair<int, std::string>> lines;
  bool report = false;
  {
    std::lock_guard lock(outboxMutex_);
    lines.swap(outboxLines_);
    report = outboxReport_;
    outboxReport_ = false;
    outboxQueued_ = false;
  }
  for (const auto &[level, line] : lines) WriteLogLine(program_.Log, verbosity_, level, line);
  if (report) Report();
}

void TSiteWalker::Report() {
  std::shared_ptr<const TReport> report;
  {
    std::lock_guard lock(mutex_);
    report = lastReport_;
  }
  if (report) ApplyReport(*report);
}

void TSiteWalker::LogDetail(const std::string &line) {
  if (!LogsDetail()) return;
  SendLogLine(2, line);
}

void TSiteWalker::LogSummary(const std::string &line) {
  if (!program_.Log || verbosity_ < 1 || StopRequested()) return;
  SendLogLine(1, line);
}

bool TSiteWalker::LogsDetail() const { return program_.Log && verbosity_ >= 2 && !StopRequested(); }

// ---- Stop ---------------------------------------------------------------------

void TSiteWalker::ForceStop() {
  if (Terminated()) return;
  retryLimit_ = -1;
  cancelled_ = true;
  Terminate();
  {
    std::lock_guard lock(httpMutex_);
    if (http_) http_->Abort();
  }
  {
    std::lock_guard lock(pauseMutex_);
  }
  pauseCv_.notify_all();
}

void TSiteWalker::AbandonThread() {
  Terminate();
  {
    std::lock_guard lock(httpMutex_);
    if (http_) http_->Abort();
  }
  {
    std::lock_guard lock(pauseMutex_);
  }
  pauseCv_.notify_all();
  Abandon();
}

// ---- Host interfaces ------------------------------------------------------------

TPageAnalysisSettings TSiteWalker::AnalysisSettings() const { return MakePageAnalysisSettings(*capabilities_); }

TImCollectionSettings TSiteWalker::ImSettings() const { return MakeImCollectionSettings(*capabilities_); }

const TManagedRegEx &TSiteWalker::ImInclusionList() const { return program_.RuleLists->IMInclusion; }
const TManagedRegEx &TSiteWalker::ImExclusionList() const { return program_.RuleLists->IMExclusion; }

bool TSiteWalker::ImRecordOnMainThread(const std::string &identifier, const std::string &pageUrl, TImNetwork network) {
  if (!program_.ImResults) return false;
  bool added = false;
  TImResults *results = program_.ImResults;
  const bool ran = Synchronize([&added, results, identifier, pageUrl, network] {
    added = results->RecordIm(identifier, pageUrl, network);
  });
  if (ran && program_.Journal) pageFindings_.push_back({identifier, pageUrl, network});
  return ran && added;
}

}  // namespace skimbolt
