#pragma once
// Told when a walker has let go of its site (the last thing it does on the
// main thread), so that the next waiting site can start and the end of the
// walk be noticed at once rather than at the thread manager's next tick.
// The crawl driver implements it. Main thread only.

namespace skimbolt {

class IWalkerEndListener {
 public:
  virtual ~IWalkerEndListener() = default;
  virtual void WalkerLetGo() = 0;
};

}  // namespace skimbolt
