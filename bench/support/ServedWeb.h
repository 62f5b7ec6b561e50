#pragma once
// A synthetic loopback web served by a child process, so that the process
// that walks it holds nothing but the crawler: its thread count (which the
// crawl driver budgets), its processor time and its memory are the
// crawler's own. Each site gets its own 127.0.0.x address.
//
// The child is forked in the constructor: build a TServedWeb before the
// calling process starts any thread. The child ends with its parent.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "SyntheticSite.h"

namespace skimbolt::bench {

struct TServedSite {
  std::string StartUrl;   // "http://127.0.0.x:port/"
  std::size_t Pages = 0;  // pages registered, the start page included
};

// What the serving process did, read when it ends.
struct TServerReport {
  bool Ok = false;           // it answered and ended normally
  std::size_t Gets = 0;      // GET requests over every site
  std::size_t Heads = 0;     // HEAD requests over every site
  double CpuSeconds = 0;     // user + system time of the serving process
  long PeakRssKb = 0;
};

class TServedWeb {
 public:
  // One site per shape. Throws std::runtime_error when the child cannot be
  // started or fails to build its sites.
  explicit TServedWeb(const std::vector<loopback::SyntheticShape> &shapes);
  ~TServedWeb();
  TServedWeb(const TServedWeb &) = delete;
  TServedWeb &operator=(const TServedWeb &) = delete;

  const std::vector<TServedSite> &Sites() const { return sites_; }

  // Stops the servers and waits for the child; later calls give the same report.
  TServerReport Stop();

 private:
  pid_t child_ = -1;
  int toChild_ = -1;    // closed to tell the child to stop
  int fromChild_ = -1;  // the child's answers, one line each
  std::vector<TServedSite> sites_;
  TServerReport report_;
  bool stopped_ = false;
};

}  // namespace skimbolt::bench
