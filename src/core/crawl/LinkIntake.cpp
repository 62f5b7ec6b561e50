/*
 * Decides the fate of each link a site walker meets and keeps the site's frontier. Page links are
 * resolved against the current page's base, which is parsed once per page URL, and pass through
 * QueuePage, where the scheme, known-page, extension, count and depth tests run under mutex_.
 * Links to other sites go through synchronize_ to the session's SiteAdder on the main thread.
 * FollowRedirect keeps hop counts in redirectHops_ and sets followingRedirect_ until EndPage
 * clears it. frontierVersion_ moves on every frontier change, so a cached "unknown" answer holds
 * only while it is unchanged.
 */
#include "crawl/LinkIntake.h"

#include <algorithm>
#include <vector>

#include "analysis/im/ImCollector.h"
#include "analysis/im/LinkClassifier.h"
#include "analysis/page/PageFindings.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/UriPath.h"
#include "crawl/WalkJournal.h"
#include "crawl/WalkerOutbox.h"
#include "platform/WorkerThread.h"
#include "text/ListTests.h"

namespace skimbolt {
namespace {

// Scheme index from which a link text is not a page (1 http, 2 https).
constexpr int kFirstForeignScheme = 3;
// The highest site level.
constexpr int kMaxSiteLevel = 255;

// One static empty list, so CreateResolved gets a valid reference when no rule lists are loaded.
const std::vector<std::string> &NoRules() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

TLinkIntake::TLinkIntake(const TProgram &program, const TSiteWalkerCapabilities &capabilities, TWalkerOutbox &outbox,
                         const TWorkerThread &thread, TSynchronize synchronize, const std::string &startUrl,
                         std::uint8_t siteLevel, bool mayAddPages, bool mayAddSites)
    : program_(program),
      capabilities_(capabilities),
      outbox_(outbox),
      thread_(thread),
      synchronize_(std::move(synchronize)),
      startUrl_(startUrl),
      rootURI_(startUrl),
      siteLevel_(siteLevel),
      mayAddPages_(mayAddPages),
      mayAddSites_(mayAddSites) {}

bool TLinkIntake::StopRequested() const noexcept { return thread_.Terminated(); }

void TLinkIntake::QueueStart(std::int32_t redirectHops) {
  // Hops are recorded only for a start page that was queued, so FollowRedirect continues counting
  // from this chain rather than from zero.
  if (rootURI_.IsValid() && AddPage(rootURI_, startUrl_, false) && redirectHops > 0)
    redirectHops_[rootURI_.GetFullURL()] = redirectHops;
}

void TLinkIntake::Resume(const TSiteResume &resume, std::int32_t pagesRejected, std::int32_t sitesAdded) {
  {
    std::lock_guard lock(mutex_);
    for (const std::string &url : resume.Done) frontier_.AddTaken(url);
    for (const std::string &url : resume.Queued) frontier_.AddPending(url);
    // Invalidates any TUnknownUrl taken before the restore.
    ++frontierVersion_;
    // Both counts start from the restored pages, so the page limit includes pages walked before
    // the restore; negative counters are clamped to 0.
    pagesAdded_ = pagesAddedHere_ = static_cast<std::int32_t>(resume.Done.size() + resume.Queued.size());
    pagesRejected_ = std::max(pagesRejected, 0);
  }
  // Outside the lock: site counters belong to the walker's own thread.
  sitesAdded_ = sitesAddedHere_ = std::max(sitesAdded, 0);
}

TLinkIntake::TPageCounts TLinkIntake::PageCounts() const {
  std::lock_guard lock(mutex_);
  return {pagesAdded_, pagesRejected_};
}

std::optional<std::string> TLinkIntake::TakeNext() {
  std::lock_guard lock(mutex_);
  // Taking a page changes the frontier, so the version moves even when nothing is returned.
  ++frontierVersion_;
  return frontier_.TakeNext();
}

bool TLinkIntake::HasPending() const {
  std::lock_guard lock(mutex_);
  return frontier_.HasPending();
}

std::string TLinkIntake::RandomUrl(IRandomSource &random) const {
  std::lock_guard lock(mutex_);
  return frontier_.RandomUrl(random);
}

void TLinkIntake::Clear() {
  std::lock_guard lock(mutex_);
  ++frontierVersion_;
  frontier_.Clear();
}

bool TLinkIntake::AddPage(const TURI &uri, std::string_view linkText, bool followingRedirect) {
  return QueuePage(uri, linkText, followingRedirect, TUnknownUrl{});
}

bool TLinkIntake::QueuePage(const TURI &uri, std::string_view linkText, bool followingRedirect,
                            const TUnknownUrl &unknown) {
  // These exits leave pagesRejected_ untouched.
  if (StopRequested() || walkEnded_ || !mayAddPages_) return false;
  const TSiteWalkerCapabilities &caps = capabilities_;
  // A link text whose scheme index is 3 or more, or an https URL while SSL is off, is refused and
  // counted; its full URL is never built.
  const bool refused =
      SchemeIndex(linkText) >= kFirstForeignScheme || (uri.Protocol == "https" && !caps.AgentHandleSSL);
  std::string full = refused ? std::string() : uri.GetFullURL();
  // Depth relative to the start page's path; a negative depth (above the root) is queued only
  // while following a redirection.
  const std::int32_t depth = PathDepthOf(uri.Path) - PathDepthOf(rootURI_.Path);
  bool added = false;
  {
    std::lock_guard lock(mutex_);
    if (refused) {
      ++pagesRejected_;
      return false;
    }
    // A known page is refused without counting, like a refused extension:
    // testing it first spares the extension test to most links.
    const bool stillUnknown = unknown.Valid && unknown.Version == frontierVersion_ && unknown.Url == full;
    if (!stillUnknown && frontier_.IsKnown(full)) return false;
    if (caps.ScannerExtensionFilter && program_.RuleLists &&
        EndsWithAny(uri.Document, program_.RuleLists->Extensions))
      return false;
    // A redirection target counts against the page limit like any page;
    // its chain is bounded by the redirection limit (see FollowRedirect).
    if (pagesAddedHere_ < caps.WalkerDefaultMaxPage &&
        (followingRedirect || (depth >= 0 && depth < caps.WalkerDefaultDepthPage))) {
      frontier_.AddPending(full);
      ++frontierVersion_;
      added = true;
      ++pagesAddedHere_;
      ++pagesAdded_;
    }
  }
  // The journal and the log are written outside the lock; the journal gets the URL cut at
  // kFrontierSeparator.
  if (added && program_.Journal) program_.Journal->PageQueued(startUrl_, full.substr(0, full.find(kFrontierSeparator)));
  if (added && outbox_.LogsDetail()) outbox_.LogDetail(GetCatalogText(msg::AddedPage) + full);
  return added;
}

void TLinkIntake::PageRejected() {
  std::lock_guard lock(mutex_);
  ++pagesRejected_;
}

bool TLinkIntake::FollowRedirect(const std::string &from, const std::string &to) {
  const TRuleLists *rules = program_.RuleLists;
  const TURI base(from);
  const TURI target = TURI::CreateResolved(to, true, base, rules ? rules->RedirectFinder.RE : NoRules(),
                                           rules ? rules->RedirectCleaner.RE : NoRules());
  // Set even when the target turns out invalid; links taken from the page while it stays set are
  // queued past the depth test.
  followingRedirect_ = true;
  if (!target.IsValid()) return false;
  const TSiteWalkerCapabilities &caps = capabilities_;
  // Hops of the chain that led here, this one included.
  const auto known = redirectHops_.find(from);
  // A `from` with no entry starts a chain: its hop count is 1. If `from` came through 2 hops, this
  // one is 3, and with AgentMaxRedirects 2 it is refused and logged.
  const std::int32_t hops = (known == redirectHops_.end() ? 0 : known->second) + 1;
  const std::string full = target.GetFullURL();
  if (hops > caps.AgentMaxRedirects) {
    outbox_.LogDetail(from + FormatCatalog(GetCatalogText(msg::LogRedirectHops), {full, caps.AgentMaxRedirects}));
    return false;
  }
  // Another host: offered as a site, and false tells the caller the target is not on this site.
  if (!target.SameSite) {
    OfferRedirectedSite(full, hops);
    return false;
  }
  bool pageLimitReached = false;
  {
    std::lock_guard lock(mutex_);
    // Tested here so the refusal is logged with the limit; QueuePage would only drop it silently.
    pageLimitReached = pagesAddedHere_ >= caps.WalkerDefaultMaxPage;
  }
  if (pageLimitReached) {
    outbox_.LogDetail(from + FormatCatalog(GetCatalogText(msg::LogRedirectPages), {full, caps.WalkerDefaultMaxPage}));
  } else if (AddPage(target, to, true)) {
    // Hops are kept only for a queued target; true is returned whether or not it was queued.
    redirectHops_[full] = hops;
  }
  return true;
}

void TLinkIntake::OfferSite(const TURI &uri) {
  if (StopRequested() || !mayAddSites_) return;
  const TSiteWalkerCapabilities &caps = capabilities_;
  // The walker's own level must be below the depth limit, since found sites get level + 1.
  if (sitesAddedHere_ < caps.WalkerDefaultMaxSite && siteLevel_ < caps.WalkerDefaultDepthSite) {
    try {
      // The URL is copied into the call, which runs on the main thread; a refusal or an exception
      // there is ignored.
      synchronize_([this, url = uri.GetFullURL()] { AddFoundSite(url); });
    } catch (...) {
    }
  }
}

void TLinkIntake::OfferRedirectedSite(const std::string &url, std::int32_t hops) {
  // The site moved: its new address is walked as a site of the same level,
  // neither counted against the site limit nor refused at the last level.
  // A chain over ever new hosts is bounded by the redirections it carries
  // from site to site (see FollowRedirect).
  if (StopRequested() || !mayAddSites_) return;
  try {
    // Capturing `url` by reference relies on synchronize_ waiting for the call to finish.
    synchronize_([this, &url, hops] {
      if (program_.SiteAdder && program_.SiteAdder->AddRedirectedSite(siteLevel_, capabilities_, url, hops))
        outbox_.LogDetail(GetCatalogText(msg::AddedSite) + url);
    });
  } catch (...) {
  }
}

void TLinkIntake::AddFoundSite(const std::string &url) {
  if (!program_.SiteAdder) return;
  // Clamped so the level still fits the uint8_t cast.
  const int level = std::min(siteLevel_ + 1, kMaxSiteLevel);
  if (!program_.SiteAdder->AddSite(false, false, false, -1, static_cast<std::uint8_t>(level), capabilities_, url))
    return;
  // Counted only when the SiteAdder accepts the site.
  ++sitesAddedHere_;
  ++sitesAdded_;
  outbox_.LogDetail(GetCatalogText(msg::AddedSite) + url);
}

const TURI &TLinkIntake::BaseOf(const std::string &pageUrl) {
  // The page URL is parsed again only when it changes, and always while the stored text is empty.
  if (baseText_ != pageUrl || baseText_.empty()) {
    baseText_ = pageUrl;
    base_ = TURI(pageUrl);
    // A secure page's links are refused and counted while secure pages are
    // off: they take the general path.
    plainBase_.Reset(base_.Protocol == "https" && !capabilities_.AgentHandleSSL ? nullptr : &base_);
  }
  return base_;
}

void TLinkIntake::TakeFoundLinks(const TPageFindings &findings, const std::string &pageUrl,
                                 TImCollector *collector) {
  auto line = findings.Lines.begin();
  bool based = false;  // the page's base is made at its first page link
  for (std::size_t i = 0; i < findings.Links.size() && !StopRequested(); ++i) {
    // Each log line is written before the first link whose index reaches its BeforeLink.
    for (; line != findings.Lines.end() && line->BeforeLink <= i; ++line) outbox_.LogDetail(line->Text);
    const TFoundLink &link = findings.Links[i];
    const std::string_view value = findings.ValueOf(link);
    if (link.Kind == kLinkPage || link.Kind == kLinkSecurePage) {
      // The base is made at most once per call, and only when the page has a page link.
      if (!based) BaseOf(pageUrl);
      based = true;
      TakeLinkOfBase(value);
      continue;
    }
    if (link.Kind == kLinkSkypeStatusRoot) continue;
    const std::optional<TImNetwork> network = NetworkOfLinkKind(link.Kind);
    // Kinds with no messenger network are skipped without counting.
    if (!network) continue;
    if (collector)
      collector->QueueImLink(value, *network);
    else
      ++imLinksRefused_;
  }
  // Lines left after the last link, or after a stop, are still written.
  for (; line != findings.Lines.end(); ++line) outbox_.LogDetail(line->Text);
}

void TLinkIntake::TakePageLink(std::string_view link, const std::string &pageUrl) {
  BaseOf(pageUrl);
  TakeLinkOfBase(link);
}

void TLinkIntake::TakeLinkOfBase(std::string_view link) {
  // Most links of a page lead to pages the walker knows already; a plain
  // one (crawl/PlainLink.h) is recognised without resolving it, and when it
  // is unknown, QueuePage need not ask the frontier again.
  TUnknownUrl unknown;
  // A known plain link is dropped here without resolving it. An unknown one records the version
  // and a view of plainFull_ for the check in QueuePage.
  if (PlainLinkFullURL(link, plainBase_, plainFull_)) {
    std::lock_guard lock(mutex_);
    if (frontier_.IsKnown(plainFull_)) return;
    unknown = TUnknownUrl{plainFull_, frontierVersion_, true};
  }
  const TRuleLists *rules = program_.RuleLists;
  const TURI resolved = TURI::CreateResolved(link, true, base_, rules ? rules->RedirectFinder.RE : NoRules(),
                                             rules ? rules->RedirectCleaner.RE : NoRules());
  if (!resolved.IsValid()) return;
  // A redirection spotted by the rule lists is offered as a site, and only when scripted redirects
  // are handled.
  if (resolved.SameSite) {
    if (!resolved.Redirected)
      QueuePage(resolved, link, followingRedirect_, unknown);
    else if (capabilities_.AgentHandleScriptedRedirects)
      OfferSite(resolved);
  } else if (!capabilities_.WalkerNoEvasion) {
    OfferSite(resolved);
  }
}

}  // namespace skimbolt
