#pragma once
// What the main thread may ask of a running site walker: the operations the
// site item, the add-site operation and the crawl driver use. The site walker
// implements it; tests use their own.
//
// Every operation is called on the main thread, while the walker's own thread
// may be running: the implementation makes them safe (a lock around the
// frontier, an atomic stop flag).

#include <string_view>

namespace skimbolt {

class TURI;

class ISiteWalkerControl {
 public:
  virtual ~ISiteWalkerControl() = default;

  // Queues a page of the walker's site found by another walker (subject to
  // the site's page limits); true when it was queued.
  virtual bool AddPage(const TURI &uri, std::string_view linkText) = 0;
  // Brings the site item and its row up to date with the walker's own state
  // and counters when they changed since the last report.
  virtual void Report() = 0;
  // Asks the walk to end at once: the fetch in progress is aborted and the
  // walker ends its site as canceled.
  virtual void ForceStop() = 0;
  // The forced end of the walker's thread: the thread is given up and left
  // to end by itself; it can no longer reach any main-thread object. The
  // caller drops every pointer to the walker at once and marks the site
  // canceled itself.
  virtual void AbandonThread() = 0;
};

}  // namespace skimbolt
