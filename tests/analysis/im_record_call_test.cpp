/*
 * Checks that RecordImFromWorker, called from several worker threads at once, has every record
 * made on the thread that runs the headless event loop, and that a shut-down loop refuses the
 * call. ThreadCheck watches the results table and counts notifications that arrive on another
 * thread. Walkers report completion through an atomic counter plus Wake, while the main thread
 * runs the loop until all are done or a guard time passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImRecordCall.h"
#include "analysis/im/ImResults.h"
#include "platform/HeadlessEventLoop.h"

using namespace skimbolt;

namespace {

// Notes every change that does not happen on the thread that built it.
struct ThreadCheck : IImResultsObserver {
  // Set when the observer is built on the test's main thread, so any notification from a walker
  // counts as off-thread.
  std::thread::id owner = std::this_thread::get_id();
  int offThread = 0;
  void Check() {
    if (std::this_thread::get_id() != owner) ++offThread;
  }
  void ImRowAdded(std::size_t, const TImRow &) override { Check(); }
  void ImRowChanged(std::size_t, const TImRow &) override { Check(); }
  void ImRowsCleared() override { Check(); }
};

}  // namespace

TEST(RecordImFromWorker, WalkersRecordOnTheMainThreadOneRowPerIdentifier) {
  THeadlessEventLoop loop;
  TImResults results;
  ThreadCheck check;
  results.AddObserver(&check);

  // Every walker records the same 50 identifiers, each from its own page, so the table should end
  // with 50 rows of 4 sources each.
  constexpr int kWalkers = 4;
  constexpr int kIds = 50;
  std::atomic<int> finished{0};
  std::atomic<int> newAnswers{0};
  std::vector<std::thread> walkers;
  for (int w = 0; w < kWalkers; ++w) {
    walkers.emplace_back([&, w] {
      for (int i = 0; i < kIds; ++i)
        if (RecordImFromWorker(*loop.Calls(), results, "ID" + std::to_string(i),
                               "http://site" + std::to_string(w) + ".test/", kImNetworkIcq))
          ++newAnswers;
      // The counter is raised before Wake so the loop's predicate sees the new count when it
      // wakes.
      ++finished;
      loop.Wake();
    });
  }
  const bool done = loop.RunUntil([&] { return finished == kWalkers; }, std::chrono::seconds(20));
  loop.Shutdown();  // releases any walker still waiting if the guard fired
  for (std::thread &t : walkers) t.join();
  ASSERT_TRUE(done);

  EXPECT_EQ(check.offThread, 0);
  // Only the first recording of each identifier answers true, so 4 walkers times 50 identifiers
  // give exactly 50 true answers.
  EXPECT_EQ(newAnswers, kIds);
  ASSERT_EQ(results.Count(), static_cast<std::size_t>(kIds));
  for (std::size_t i = 0; i < results.Count(); ++i) {
    const std::string &sources = results.Row(i).Sources;
    // Four pages joined by '|' hold three bars.
    EXPECT_EQ(std::count(sources.begin(), sources.end(), '|'), kWalkers - 1) << results.Row(i).Identifier;
  }
}

TEST(RecordImFromWorker, RefusedCallRecordsNothing) {
  TImResults results;
  bool answer = true;
  {
    THeadlessEventLoop loop;
    auto calls = loop.Calls();
    // The call handle is taken before Shutdown, so the walker calls into a loop that has already
    // stopped and must get false.
    loop.Shutdown();
    std::thread walker([&] { answer = RecordImFromWorker(*calls, results, "joe", "http://a.test/", kImNetworkIcq); });
    walker.join();
  }
  EXPECT_FALSE(answer);
  EXPECT_EQ(results.Count(), 0u);
}
