#include "crawl/SiteWalker.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "analysis/im/ImResults.h"
#include "analysis/im/LinkClassifier.h"
#include "analysis/page/PageAnalysis.h"
#include "analysis/rules/RuleLists.h"
#include "analysis/rules/RuleMatching.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/AgentIdentity.h"
#include "crawl/AgentSetup.h"
#include "crawl/PausePolicy.h"
#include "crawl/ScanSettings.h"
#include "crawl/SiteItem.h"
#include "crawl/WalkerEndListener.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/RegExpr.h"
#include "text/ListTests.h"

namespace skimbolt {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

std::shared_ptr<TMainThreadCallQueue> CallsOf(const TProgram &program) {
  return program.Dispatcher ? program.Dispatcher->Calls() : TMainThreadDispatcher::InstalledCalls();
}

}  // namespace

// ---- Creation -----------------------------------------------------------------

TSiteWalker::TSiteWalker(const TProgram &program, TSiteItem &item, bool mayAddPages, bool mayAddSites,
                         std::uint8_t verbosity, const TSiteWalkerProxyOptions &proxyOptions, IRandomSource *random)
    : TWorkerThread(CallsOf(program)),
      program_(program),
      item_(&item),
      random_(random ? random : &TProgramRandom::Instance()),
      capabilities_(CloneCapabilities(*item.Capabilities)),
      baseCapabilities_(CloneCapabilities(*item.Capabilities)),
      outbox_(program.Log, verbosity, item, *this,
              {[this](std::function<void()> call) {
                 return Queue(std::move(call), TMainThreadCallQueue::TPostTiming::Deferred);
               },
               [this] { return OnMainThread(); }}),
      fetcher_(program.Options, *capabilities_, proxyOptions, TURI(item.URL).Protocol == "https", *random_, outbox_,
               *this),
      intake_(program, *capabilities_, outbox_, *this,
              [this](std::function<void()> call) { return Synchronize(std::move(call)); }, item.URL, item.Level,
              mayAddPages, mayAddSites),
      collector_(static_cast<IImCollectionHost &>(*this)) {
  item.SetState(ssWalking);
  statusDetail_ = item.StatusDetail;
  statusDetailId_ = item.StatusDetailId;
  currentURL_ = startURL_ = item.URL;
  siteLevel_ = item.Level;
  if (item.Resume)
    ResumeFrom(item);
  else
    intake_.QueueStart(item.RedirectHops);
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
  intake_.Resume(resume, item.PagesRejected, item.LinksFound);
  pagesScanned_ = static_cast<std::int32_t>(resume.Done.size());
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
    fetcher_.SetupAgent();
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
  intake_.EndWalk();
  if (cancelled_) state_ = ssCanceled;
  try {
    Finish();
  } catch (...) {
  }
}

void TSiteWalker::WalkPages() {
  const TRuleLists *rules = program_.RuleLists;
  while (!StopRequested() && !intake_.WalkEnded()) {
    collector_.ClearPending();
    std::optional<std::string> next = intake_.TakeNext();
    if (!next) {
      intake_.EndWalk();
      continue;
    }
    currentURL_ = std::move(*next);
    const std::string taken = program_.Journal ? currentURL_ : std::string();
    pageFindings_.clear();
    ReportOwn();
    if (capabilities_->WalkerUseBlackList && rules)
      blackListed_ = MatchRuleList(currentURL_, rules->BlackList, this);
    if (!blackListed_) DoPage();
    // A page cut short by a stop is walked again when the walk goes on.
    if (program_.Journal && !StopRequested()) program_.Journal->PageDone(startURL_, taken, std::move(pageFindings_));
    if (intake_.WalkEnded()) return;  // a time-out ended the walk: no pause
    Pause();
  }
}

void TSiteWalker::DoPage() {
  pageError_ = false;
  // A page that brings no body must not be analysed with the previous one's;
  // its buffer goes back to the allocator too, instead of staying with the
  // walker while the next page is fetched.
  std::string().swap(source_);
  fetcher_.BeginPage();
  sitesAddedSnapshot_ = intake_.SitesAdded();
  itemsFoundSnapshot_ = itemsFound_;
  pagesAddedSnapshot_ = intake_.PageCounts().Added;
  if (firstPage_) {
    ReportOwn();
    LogDetail(GetCatalogText(msg::LogBeginPrefix) + currentURL_);
  }
  fetchStart_ = std::chrono::steady_clock::now();
  HeaderPhase();
  if (intake_.WalkEnded()) return;
  if (!(clientErrorMark_ || redirectedMark_ || refusedMark_ || slowMark_)) SourcePhase();
  PageEnd();
}

void TSiteWalker::HeaderPhase() {
  if (!FetchWithTries(true)) return;
  const TSiteWalkerCapabilities &caps = *capabilities_;
  if (lastStatus_ / 100 == 4) {
    source_.clear();
    pageError_ = clientErrorMark_ = true;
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
      intake_.EndWalk();
      return;
    }
    if (caps.SiteSlowAdapt) GrowTimeOuts();
    slowMark_ = true;
  }
}

void TSiteWalker::SourcePhase() {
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
  if (analyse) WithinPage([this] { AnalyseSource(); });
  WithinPage([this] { collector_.CollectPendingIms(); });
  if (analyse && outbox_.LogsSummary()) {
    const std::int32_t pagesAdded = intake_.PageCounts().Added;
    outbox_.LogSummary(currentURL_ + FormatCatalog(GetCatalogText(msg::ScannedFoundLinkS),
                                                   {intake_.SitesAdded() - sitesAddedSnapshot_,
                                                    pagesAdded - pagesAddedSnapshot_,
                                                    itemsFound_ - itemsFoundSnapshot_}));
  }
  if (!intake_.EndPage()) ++pagesScanned_;
}

template <class TStep>
void TSiteWalker::WithinPage(TStep step) {
  try {
    step();
  } catch (const ERuleFailure &error) {
    RuleFailed(error.Failure());
  } catch (const ERegExpr &error) {
    LogDetail(currentURL_ + FormatCatalog(GetCatalogText(msg::LogPageSkipped), {error.ErrorCode()}));
  }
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
  fetcher_.ReleaseClient();
  intake_.Clear();
  // The last call into the main thread: afterwards nothing there reaches us.
  // The queued calls ran before it; whatever they left is written here.
  Synchronize([this] {
    outbox_.Drain();
    if (item_->Walker == static_cast<ISiteWalkerControl *>(this)) item_->Walker = nullptr;
    if (program_.WalkerEnds) program_.WalkerEnds->WalkerLetGo();
  });
}

// ---- Fetching and pauses ------------------------------------------------------

bool TSiteWalker::FetchWithTries(bool header) {
  if (header) clientErrorMark_ = redirectedMark_ = refusedMark_ = slowMark_ = false;
  urlBeforeFetch_ = currentURL_;
  TFetchOutcome outcome = fetcher_.FetchWithTries(header, currentURL_);
  currentURL_ = std::move(outcome.Url);
  if (outcome.StatusDetail) {
    statusDetail_ = std::move(*outcome.StatusDetail);
    statusDetailId_ = outcome.StatusDetailId;
  }
  if (outcome.Failed) pageError_ = true;
  timeOutKind_ = outcome.TimeOutKind;
  lastStatus_ = outcome.Status;
  lastContentLength_ = outcome.ContentLength;
  lastContentType_ = std::move(outcome.ContentType);
  if (outcome.Source) source_ = std::move(*outcome.Source);
  if (!outcome.RedirectOnClose) return true;
  FollowRedirect(true);
  pageError_ = false;
  return false;
}

void TSiteWalker::FollowRedirect(bool newClient) {
  if (intake_.FollowRedirect(urlBeforeFetch_, currentURL_)) firstPage_ = false;
  currentURL_ = urlBeforeFetch_;
  if (newClient) fetcher_.SetupAgent();
  source_.clear();
}

void TSiteWalker::GrowTimeOuts() {
  TSiteWalkerCapabilities &caps = *capabilities_;
  caps.ReadTimeOut = GrowTimeOut(caps.ReadTimeOut, baseCapabilities_->ReadTimeOut, caps.SiteSlowAdaptMaxFactor);
  caps.ConnectTimeOut =
      GrowTimeOut(caps.ConnectTimeOut, baseCapabilities_->ConnectTimeOut, caps.SiteSlowAdaptMaxFactor);
  fetcher_.SetupAgent();
}

void TSiteWalker::UpdateReferer() {
  const TSiteWalkerCapabilities &caps = *capabilities_;
  std::optional<std::string> referer;
  if (firstPage_ && caps.AgentFurtiveMode) referer = startURL_;
  if (caps.AgentHumanBehaviour && caps.AgentFurtiveMode && DrawRefererChange(*random_))
    referer = intake_.RandomUrl(*random_);
  if (referer) fetcher_.SetReferer(std::move(*referer));
}

void TSiteWalker::Pause() {
  if (!intake_.HasPending()) return;
  if (StopRequested()) return;
  const TSiteWalkerCapabilities &caps = *capabilities_;
  const TPauseInputs in = MakePauseInputs(caps, responseTimes_.Min, responseTimes_.Avg, responseTimes_.Samples);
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

// ---- Links --------------------------------------------------------------------

bool TSiteWalker::AddPage(const TURI &uri, std::string_view linkText) { return intake_.AddPage(uri, linkText, false); }

void TSiteWalker::AnalyseSource() {
  TPageContext page;
  page.Url = currentURL_;
  page.Settings = MakePageAnalysisSettings(*capabilities_);
  page.Rules = program_.RuleLists;
  page.SiteLevel = siteLevel_;
  page.WalkerRulesOk = walkerRulesOk_;
  page.LogsDetail = outbox_.LogsDetail();
  TPageFindings findings = AnalysePage(std::move(source_), page, analysisRoom_);
  // The room takes its storage back whether the findings apply or fail.
  try {
    ApplyFindings(findings);
  } catch (...) {
    analysisRoom_.Recycle(std::move(findings));
    throw;
  }
  analysisRoom_.Recycle(std::move(findings));
}

void TSiteWalker::ApplyFindings(TPageFindings &findings) {
  if (findings.WalkerRulesOk) walkerRulesOk_ = *findings.WalkerRulesOk;
  if (findings.CollectAllowed) collectAllowed_ = *findings.CollectAllowed;
  try {
    intake_.TakeFoundLinks(findings, currentURL_, collectAllowed_ ? &collector_ : nullptr);
  } catch (...) {
    source_ = std::move(findings.Text);
    throw;
  }
  source_ = std::move(findings.Text);
  if (findings.Rejected) intake_.PageRejected();
  if (findings.Completed) {
    UpdateReferer();
    firstPage_ = false;
  }
  if (findings.Failure) std::rethrow_exception(findings.Failure);
}

// ---- Reports --------------------------------------------------------------------

TWalkerReport TSiteWalker::MakeReport() const {
  TWalkerReport report;
  report.State = state_;
  report.StatusDetail = statusDetail_;
  report.StatusDetailId = statusDetailId_;
  report.CurrentURL = currentURL_;
  report.LinksFound = intake_.SitesAdded();
  report.PagesScanned = pagesScanned_;
  report.ItemsFound = itemsFound_;
  report.MinResponseTime = responseTimes_.Min;
  report.MaxResponseTime = responseTimes_.Max;
  report.AvgResponseTime = responseTimes_.Avg;
  report.ItemPagesRejected = itemPagesRejected_;
  report.ItemsRejected = itemsRejected_ + intake_.ImLinksRefused();
  const TLinkIntake::TPageCounts pages = intake_.PageCounts();
  report.PagesAdded = pages.Added;
  report.PagesRejected = pages.Rejected;
  return report;
}

void TSiteWalker::ReportOwn() {
  if (state_ == reportedState_ && currentURL_ == reportedURL_) return;
  reportedState_ = state_;
  reportedURL_ = currentURL_;
  outbox_.SendReport(MakeReport());
}

void TSiteWalker::Report() { outbox_.ApplyLatest(); }

// ---- Stop ---------------------------------------------------------------------

void TSiteWalker::ForceStop() {
  if (Terminated()) return;
  fetcher_.Stop();
  cancelled_ = true;
  Terminate();
  Interrupt();
}

void TSiteWalker::AbandonThread() {
  Terminate();
  Interrupt();
  Abandon();
}

void TSiteWalker::Interrupt() {
  fetcher_.Abort();
  {
    std::lock_guard lock(pauseMutex_);
  }
  pauseCv_.notify_all();
}

// ---- Host interfaces ------------------------------------------------------------

void TSiteWalker::RuleFailed(const TRuleFailure &failure) { LogDetail(RuleFailureLine(currentURL_, failure)); }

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
