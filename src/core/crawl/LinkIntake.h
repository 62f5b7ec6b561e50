#pragma once
// The link intake of a site walker: the site's frontier and what decides the
// fate of every link the walker meets. A link inside the site becomes a
// queued page within the page limits (count, depth, extensions, secure
// pages); a link to another site is offered to the session as a new site
// within the site limits; a redirection's target is a page of the site (page
// limit, and the hops of its chain under "AgentMaxRedirects") or, on another
// host, a site of the walker's own level. A target refused by a limit is
// logged with that limit; links refused outright are counted. A messenger or
// presence link goes to the identifier collection, or is refused and counted
// when the page's identifiers may not be collected.
//
// Site level and width. A site the walker finds gets the walker's level + 1
// and is only offered while that level is below "WalkerDefaultDepthSite";
// "WalkerDefaultMaxSite" is how many new sites one walker may add.
//
// Threads and ownership. The walker owns its intake. The walker's own thread
// takes the links of its pages; the main thread may queue a page of the site
// (a page another walker found) at any time: the frontier and the page
// counters are guarded by a mutex, never held across a call into the main
// thread. New sites are added on the main thread through the walker's
// synchronous call, the walker waiting. Log lines go to the walker's outbox.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "crawl/Frontier.h"
#include "crawl/PlainLink.h"
#include "crawl/Program.h"
#include "crawl/TURI.h"

namespace skimbolt {

class IRandomSource;
class TImCollector;
class TSiteWalkerCapabilities;
class TWalkerOutbox;
class TWorkerThread;
struct TPageFindings;
struct TSiteResume;

class TLinkIntake {
 public:
  // Runs a call on the main thread while the caller waits; false when refused.
  using TSynchronize = std::function<bool(std::function<void()>)>;

  // `capabilities` is the walker's working copy; `startUrl` the site's start
  // page, `siteLevel` its level.
  TLinkIntake(const TProgram &program, const TSiteWalkerCapabilities &capabilities, TWalkerOutbox &outbox,
              const TWorkerThread &thread, TSynchronize synchronize, const std::string &startUrl,
              std::uint8_t siteLevel, bool mayAddPages, bool mayAddSites);
  TLinkIntake(const TLinkIntake &) = delete;
  TLinkIntake &operator=(const TLinkIntake &) = delete;

  // ---- Before the walk (main thread) ----
  // Queues the start page, reached through `redirectHops` redirections.
  void QueueStart(std::int32_t redirectHops);
  // The frontier and counters of a site restored from a journal.
  void Resume(const TSiteResume &resume, std::int32_t pagesRejected, std::int32_t sitesAdded);

  // ---- Main thread or own thread ----
  // Queues a page of the site; true when queued. A page found by another
  // walker counts against the site's limits like any link found here.
  bool AddPage(const TURI &uri, std::string_view linkText, bool followingRedirect);
  // The pages queued and the links refused so far.
  struct TPageCounts {
    std::int32_t Added = 0;
    std::int32_t Rejected = 0;
  };
  TPageCounts PageCounts() const;

  // ---- Own thread ----
  // The next page to walk, first in, first out.
  std::optional<std::string> TakeNext();
  bool HasPending() const;
  // A page of the frontier drawn at random (the referer of a human-like walk).
  std::string RandomUrl(IRandomSource &random) const;
  // Forgets every page (the walk's end).
  void Clear();
  // The walk ended by itself: nothing is queued any more.
  void EndWalk() noexcept { walkEnded_ = true; }
  bool WalkEnded() const noexcept { return walkEnded_; }

  // The links the analysis of the page at `pageUrl` found, in their order,
  // the findings' log lines written in their places: page links as
  // TakePageLink says, messenger and presence links queued in `collector`,
  // or refused and counted when the page's may not be collected (`collector`
  // null). No link is taken after a stop.
  void TakeFoundLinks(const TPageFindings &findings, const std::string &pageUrl, TImCollector *collector);
  // A link of the page at `pageUrl` that names a page (http or https).
  void TakePageLink(std::string_view link, const std::string &pageUrl);
  // A page refused by the walker lists.
  void PageRejected();
  // The redirection from `from` to `to` (as the server named it) that ended
  // a request. True when the target is on this site.
  bool FollowRedirect(const std::string &from, const std::string &to);
  // The page in progress came from a redirection; cleared by EndPage, which
  // tells whether it was set.
  bool FollowingRedirect() const noexcept { return followingRedirect_; }
  bool EndPage() noexcept { return followingRedirect_.exchange(false); }
  // Offers the URL to the session as a new site.
  void OfferSite(const TURI &uri);
  // Sites this walker added to the session.
  std::int32_t SitesAdded() const noexcept { return sitesAdded_; }
  // Messenger and presence links refused so far.
  std::int32_t ImLinksRefused() const noexcept { return imLinksRefused_; }

 private:
  bool StopRequested() const noexcept;
  void AddFoundSite(const std::string &url);
  // The target of a redirection to another site, `hops` redirections into
  // its chain, offered as a site of the walker's own level.
  void OfferRedirectedSite(const std::string &url, std::int32_t hops);
  // A URL the frontier did not know at its version `Version`.
  struct TUnknownUrl {
    std::string_view Url;
    std::uint64_t Version = 0;
    bool Valid = false;
  };
  // AddPage; `unknown`, when valid, spares the known test of that URL while
  // the frontier has not changed since it was tested.
  bool QueuePage(const TURI &uri, std::string_view linkText, bool followingRedirect, const TUnknownUrl &unknown);
  const TURI &BaseOf(const std::string &pageUrl);
  // TakePageLink against the base BaseOf made last.
  void TakeLinkOfBase(std::string_view link);

  const TProgram program_;
  const TSiteWalkerCapabilities &capabilities_;
  TWalkerOutbox &outbox_;
  const TWorkerThread &thread_;
  const TSynchronize synchronize_;
  const std::string startUrl_;
  const TURI rootURI_;
  const std::uint8_t siteLevel_;
  const bool mayAddPages_;
  const bool mayAddSites_;

  // Guarded by mutex_: the frontier and the counters AddPage changes.
  mutable std::mutex mutex_;
  TFrontier frontier_;
  // Counts the frontier's changes: an answer of its known test holds while
  // this has not moved.
  std::uint64_t frontierVersion_ = 0;
  std::int32_t pagesAdded_ = 0;
  std::int32_t pagesAddedHere_ = 0;
  std::int32_t pagesRejected_ = 0;

  // Own thread (and main-thread calls while the walker waits).
  std::int32_t sitesAdded_ = 0;
  std::int32_t sitesAddedHere_ = 0;
  std::int32_t imLinksRefused_ = 0;
  // Pages reached through redirections: the hops of the chain that led there.
  std::unordered_map<std::string, std::int32_t> redirectHops_;
  std::atomic<bool> followingRedirect_{false};
  std::atomic<bool> walkEnded_{false};

  // Base of link resolution: the page's URL split once per page.
  std::string baseText_;
  TURI base_;
  TPlainLinkBase plainBase_;
  std::string plainFull_;
};

}  // namespace skimbolt
