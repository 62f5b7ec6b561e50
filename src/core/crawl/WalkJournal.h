#pragma once
// What a walk tells its journal, and what a journal gives back to a walker
// that goes on with a site walked before. The crawl layer owns the interface;
// the journal layer implements it, so that a walker reports its pages without
// knowing where they are kept.
//
// Order and atomicity. A journal keeps the records in the order they were
// handed over and writes them in that order. A page enters the journal as
// queued when it enters a frontier; it is marked done together with the
// identifiers found on it (one record), so a journal read back after a crash
// holds either the page done with all its findings or the page still queued.
// The links a page queued are handed over before the page itself is done,
// so a page that is done has its queued links written too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/im/ImNetwork.h"

namespace skimbolt {

// One identifier found on a page.
struct TJournalFinding {
  std::string Identifier;
  std::string PageUrl;
  TImNetwork Network = TImNetwork::Msn;
};

// Any thread; cheap (no input or output on the caller's thread).
class IWalkJournal {
 public:
  virtual ~IWalkJournal() = default;
  // `page` entered the frontier of the site that starts at `siteUrl`.
  virtual void PageQueued(std::string_view siteUrl, std::string_view page) = 0;
  // `page` of the site was walked; `findings` are the identifiers recorded
  // while it was analysed.
  virtual void PageDone(std::string_view siteUrl, std::string_view page, std::vector<TJournalFinding> findings) = 0;
};

// The frontier of a site as a journal left it: the pages walked and the pages
// still queued, each in the order they were queued. A walker given one goes on
// from there instead of from the start page.
struct TSiteResume {
  std::vector<std::string> Done;
  std::vector<std::string> Queued;
};

}  // namespace skimbolt
