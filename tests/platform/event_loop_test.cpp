/*
 * Exercises a headless event loop and its main-thread call queue from the test's own thread and
 * from worker threads. The areas covered are posted calls, timers, nested rounds, quitting,
 * synchronous calls, cancellation, shutdown and deferred posts. Each test builds its loop on the
 * thread that runs it, which the loop then reports as its main thread. Every wait is bounded by
 * kHangGuard, so a broken loop fails the test instead of hanging it. Workers that end by setting a
 * done flag then call Wake, since setting the flag alone puts nothing in the loop's queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ThreadTestProbe.h"
#include "platform/HeadlessEventLoop.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::kHangGuard;
using TTimerKind = TMainThreadDispatcher::TTimerKind;

TEST(HeadlessEventLoop, PostedCallsRunLaterInPostingOrder) {
  THeadlessEventLoop loop;
  std::vector<int> order;
  // Post returns true while the loop is open, yet nothing runs until ProcessEvents, which returns
  // how many calls it ran: 50 here, and 0 once the queue is empty.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(loop.Post([&order, i] { order.push_back(i); }));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop.ProcessEvents(), 50u);
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(loop.ProcessEvents(), 0u);
}

TEST(HeadlessEventLoop, PostsFromWorkersKeepEachWorkersOrder) {
  THeadlessEventLoop loop;
  constexpr int kWorkers = 4, kPosts = 200;
  // The received map and total are touched only inside posted calls, which run on the main thread
  // during RunUntil, so they need no lock.
  std::map<int, std::vector<int>> received;  // main thread only
  int total = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      // Calls from different workers may interleave in any way, so only each worker's own sequence
      // 0..199 is compared below.
      for (int i = 0; i < kPosts; ++i) loop.Post([&, w, i] {
          received[w].push_back(i);
          ++total;
        });
    });
  // RunUntil keeps processing until all 4 × 200 = 800 calls ran; the workers are joined only
  // afterwards because they may still be posting while the loop runs.
  EXPECT_TRUE(loop.RunUntil([&] { return total == kWorkers * kPosts; }, kHangGuard));
  for (auto &t : workers) t.join();
  std::vector<int> expected(kPosts);
  std::iota(expected.begin(), expected.end(), 0);
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(received[w], expected) << "worker " << w;
}

TEST(HeadlessEventLoop, CallPostedByACallWaitsForTheNextRound) {
  THeadlessEventLoop loop;
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    // The call posts a copy of itself from inside a round; each ProcessEvents returning 1 shows
    // that such a call waits for the next round rather than running in the same one, where this
    // call would repeat without end.
    loop.Post(again);
  };
  loop.Post(again);
  EXPECT_EQ(loop.ProcessEvents(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(loop.ProcessEvents(), 1u);
  EXPECT_EQ(runs, 2);
  loop.Shutdown();
}

TEST(HeadlessEventLoop, NestedProcessEventsRunsEveryCallOnce) {
  THeadlessEventLoop loop;
  std::vector<std::string> order;
  loop.Post([&] {
    order.push_back("a-begin");
    // The nested round runs b and c, which were queued behind a; the outer round then skips them
    // and the second outer ProcessEvents finds them done, so every call runs exactly once.
    loop.ProcessEvents();
    order.push_back("a-end");
  });
  loop.Post([&] { order.push_back("b"); });
  loop.Post([&] { order.push_back("c"); });
  loop.ProcessEvents();
  loop.ProcessEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"a-begin", "b", "c", "a-end"}));
}

TEST(HeadlessEventLoop, RepeatingTimerFiresUntilStoppedFromItsOwnEvent) {
  THeadlessEventLoop loop;
  int ticks = 0, otherTicks = 0;
  TMainThreadDispatcher::TTimerId id = 0;
  // The callback captures id by reference and first fires only inside RunUntil, after the
  // assignment, so StopTimer sees the real id and ends the repetition from within the timer's own
  // event.
  id = loop.StartTimer(1ms, [&] {
    if (++ticks == 3) {
      EXPECT_TRUE(loop.StopTimer(id));
    }
  });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(loop.TimerActive(id));
  EXPECT_TRUE(loop.RunUntil([&] { return ticks == 3; }, kHangGuard));
  EXPECT_FALSE(loop.TimerActive(id));
  // A second timer keeps the loop turning for five more ticks to show the stopped one stays at 3;
  // StopTimer on the already stopped id then returns false.
  loop.StartTimer(1ms, [&] { ++otherTicks; });
  EXPECT_TRUE(loop.RunUntil([&] { return otherTicks == 5; }, kHangGuard));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(loop.StopTimer(id));
}

TEST(HeadlessEventLoop, SingleShotTimerFiresOnce) {
  THeadlessEventLoop loop;
  int shots = 0, ticks = 0;
  // The repeating timer ticks at least five times, giving the single-shot timer several chances to
  // fire again.
  auto shot = loop.StartTimer(1ms, [&] { ++shots; }, TTimerKind::SingleShot);
  loop.StartTimer(1ms, [&] { ++ticks; });
  EXPECT_TRUE(loop.RunUntil([&] { return shots == 1 && ticks >= 5; }, kHangGuard));
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(loop.TimerActive(shot));
}

TEST(HeadlessEventLoop, TimersDueInTheSameRoundFireEarliestFirst) {
  THeadlessEventLoop loop;
  std::vector<int> fired;
  for (int delay : {30, 10, 20, 0})
    loop.StartTimer(std::chrono::milliseconds(delay), [&fired, delay] { fired.push_back(delay); },
                    TTimerKind::SingleShot);
  // After 40 ms all four timers are due in one round, and they fire by due time, 0, 10, 20, 30,
  // not in the start order 30, 10, 20, 0.
  std::this_thread::sleep_for(40ms);  // every timer is due before the round
  EXPECT_EQ(loop.ProcessEvents(), 4u);
  EXPECT_EQ(fired, (std::vector<int>{0, 10, 20, 30}));
}

TEST(HeadlessEventLoop, TimerIsNotReenteredByANestedLoop) {
  THeadlessEventLoop loop;
  int active = 0, maxActive = 0, outerTicks = 0, innerTicks = 0;
  bool nestedDone = false;
  auto outer = loop.StartTimer(1ms, [&] {
    ++active;
    maxActive = std::max(maxActive, active);
    // The first outer tick runs a nested loop for ten inner ticks, during which the outer timer
    // becomes due again; maxActive staying 1 shows the nested loop does not fire a timer whose
    // callback is still running.
    if (++outerTicks == 1) nestedDone = loop.RunUntil([&] { return innerTicks >= 10; }, kHangGuard);
    --active;
  });
  loop.StartTimer(1ms, [&] { ++innerTicks; });
  EXPECT_TRUE(loop.RunUntil([&] { return outerTicks >= 3; }, kHangGuard));
  EXPECT_TRUE(nestedDone);
  EXPECT_EQ(maxActive, 1);
  loop.StopTimer(outer);
}

TEST(HeadlessEventLoop, ExceptionOfAnEventLeavesTheLoopUsable) {
  THeadlessEventLoop loop;
  int ticks = 0;
  loop.StartTimer(1ms, [&] {
    if (++ticks == 1) throw std::runtime_error("tick");
  });
  loop.Post([] { throw std::runtime_error("posted"); });
  bool later = false;
  loop.Post([&] { later = true; });
  // Each throw ends only the call that threw; which of the two comes first is not asserted, only
  // that both reach the caller and the loop goes on.
  EXPECT_THROW(loop.ProcessEvents(), std::runtime_error);
  // The failing timer is fired again and the remaining call still runs.
  EXPECT_THROW(loop.RunUntil([&] { return false; }, kHangGuard), std::runtime_error);
  // ticks reaching 3 shows the timer that threw stayed scheduled, and later shows the call queued
  // behind the throwing one still ran.
  EXPECT_TRUE(loop.RunUntil([&] { return later && ticks >= 3; }, kHangGuard));
}

TEST(HeadlessEventLoop, QuitFromAnotherThreadEndsRun) {
  THeadlessEventLoop loop;
  const auto start = std::chrono::steady_clock::now();
  // Quit may land before Run has started; Run must still return, which QuitBeforeRunEndsTheNextRun
  // checks on its own.
  std::thread quitter([&] { loop.Quit(); });
  loop.Run();
  quitter.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kHangGuard);
}

TEST(HeadlessEventLoop, QuitEndsEveryNestedLevelAndIsThenUsedUp) {
  THeadlessEventLoop loop;
  int nestedResult = -1;
  loop.Post([&] {
    loop.Post([&] { loop.Quit(); });
    // The inner RunUntil returns false because Quit ended it, not its condition; the outer one
    // below also returns false, so one Quit ends every nested level, and the next RunUntil then
    // runs normally.
    nestedResult = loop.RunUntil([] { return false; }, kHangGuard) ? 1 : 0;
  });
  EXPECT_FALSE(loop.RunUntil([] { return false; }, kHangGuard));
  EXPECT_EQ(nestedResult, 0);
  bool flag = false;
  loop.Post([&] { flag = true; });
  EXPECT_TRUE(loop.RunUntil([&] { return flag; }, kHangGuard));
}

TEST(HeadlessEventLoop, QuitBeforeRunEndsTheNextRun) {
  THeadlessEventLoop loop;
  loop.Quit();
  bool flag = false;
  loop.Post([&] { flag = true; });
  // The pending Quit ends this run before the posted call runs, so flag stays false until the
  // second run processes it.
  EXPECT_FALSE(loop.RunUntil([&] { return flag; }, kHangGuard));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(loop.RunUntil([&] { return flag; }, kHangGuard));
}

TEST(HeadlessEventLoop, RunUntilGivesUpAtItsTimeout) {
  THeadlessEventLoop loop;
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 20ms));
  // A condition already true yields true even with a zero timeout, so the condition is checked
  // before the timeout.
  EXPECT_TRUE(loop.RunUntil([] { return true; }, 0ms));
}

TEST(HeadlessEventLoop, SyncCallFromTheMainThreadRunsAtOnce) {
  THeadlessEventLoop loop;
  bool ran = false;
  // From the main thread CallSync runs the call at once without queueing it; ran is set although
  // no ProcessEvents was called.
  EXPECT_TRUE(loop.CallSync([&] { ran = loop.IsMainThread(); }));
  EXPECT_TRUE(ran);
}

TEST(HeadlessEventLoop, WorkerWaitsForItsSyncCallWhileTimersRun) {
  THeadlessEventLoop loop;
  std::atomic<int> ticks{0};
  loop.StartTimer(1ms, [&] { ++ticks; });
  bool ranOnMain = false;  // written on the main thread, read by the worker after the call
  int valueSeen = 0;
  std::atomic<bool> workerDone{false};
  bool callResult = false;
  std::thread worker([&] {
    // The loop serves timers while this thread is about to block.
    Eventually([&] { return ticks.load() >= 2; });
    int value = 0;
    // CallSync returns only after the call ran on the main thread, so the worker reading value
    // afterwards sees 42; ticks reaching 5 keeps the loop serving timers after the call.
    callResult = loop.CallSync([&] {
      ranOnMain = loop.IsMainThread();
      value = 42;
    });
    valueSeen = value;
    workerDone = true;
    loop.Wake();
  });
  EXPECT_TRUE(loop.RunUntil([&] { return workerDone.load() && ticks.load() >= 5; }, kHangGuard));
  worker.join();
  EXPECT_TRUE(callResult);
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(valueSeen, 42);
}

TEST(HeadlessEventLoop, ManyWorkersManySyncCallsAllRunOnTheMainThread) {
  THeadlessEventLoop loop;
  constexpr int kWorkers = 8, kCalls = 300;
  // Each of the 8 × 300 = 2400 increments happens inside a call run on the main thread while its
  // worker blocks in CallSync, so plain ints suffice.
  int counter = 0;   // touched only on the main thread
  int offMain = 0;   // likewise
  std::atomic<int> refused{0}, finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i)
        if (!loop.CallSync([&] {
              ++counter;
              if (!loop.IsMainThread()) ++offMain;
            }))
          ++refused;
      ++finished;
      loop.Wake();
    });
  EXPECT_TRUE(loop.RunUntil([&] { return finished.load() == kWorkers; }, kHangGuard));
  for (auto &t : workers) t.join();
  EXPECT_EQ(counter, kWorkers * kCalls);
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(refused.load(), 0);
}

TEST(HeadlessEventLoop, ExceptionOfASyncCallGoesBackToTheWorker) {
  THeadlessEventLoop loop;
  std::string caught;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    try {
      // The exception thrown on the main thread is handed back and rethrown from the worker's
      // CallSync, so the main thread's RunUntil never sees it.
      loop.CallSync([] { throw std::runtime_error("refused on main"); });
    } catch (const std::runtime_error &e) {
      caught = e.what();
    }
    done = true;
    loop.Wake();
  });
  EXPECT_TRUE(loop.RunUntil([&] { return done.load(); }, kHangGuard));
  worker.join();
  EXPECT_EQ(caught, "refused on main");
}

TEST(HeadlessEventLoop, ShutdownReleasesAWaitingWorkerAndRefusesLaterCalls) {
  auto loop = std::make_unique<THeadlessEventLoop>();
  // The queue handle is shared; kept here past loop.reset, it lets a late worker still call into a
  // queue whose loop is gone.
  auto calls = loop->Calls();
  std::atomic<int> result{-1};
  bool ran = false;
  std::thread worker([&] { result = calls->CallSync([&] { ran = true; }) ? 1 : 0; });
  // Waiting until the call is queued makes Shutdown release a call already waiting, not refuse a
  // new one. After shutdown, Post, CallSync and RunUntil return false and StartTimer returns the
  // id 0.
  ASSERT_TRUE(Eventually([&] { return calls->HasPending(); }));
  loop->Shutdown();
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(loop->Post([] {}));
  EXPECT_FALSE(loop->CallSync([&] { ran = true; }));
  EXPECT_FALSE(loop->RunUntil([] { return false; }, kHangGuard));
  EXPECT_EQ(loop->StartTimer(1ms, [] {}), 0u);
  // The queue outlives the loop for the threads that keep it.
  loop.reset();
  // With the loop destroyed, CallSync on the kept queue returns false at once and the call never
  // runs.
  std::thread late([&] { result = calls->CallSync([&] { ran = true; }) ? 1 : 0; });
  late.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran);
}

TEST(HeadlessEventLoop, CancelFlagSkipsOrReleasesSyncCalls) {
  THeadlessEventLoop loop;
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  int runs = 0;
  std::atomic<int> result{-1};
  // Cancel sets the shared flag and releases the waiting worker with false, taking its call off
  // the queue.
  std::thread waiting([&] { result = loop.CallSync([&] { ++runs; }, cancel) ? 1 : 0; });
  ASSERT_TRUE(Eventually([&] { return loop.Calls()->HasPending(); }));
  loop.Calls()->Cancel(cancel);
  waiting.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(loop.Calls()->HasPending());
  // Already set: refused from the main thread and from a worker.
  EXPECT_FALSE(loop.CallSync([&] { ++runs; }, cancel));
  std::thread late([&] { result = loop.CallSync([&] { ++runs; }, cancel) ? 1 : 0; });
  late.join();
  EXPECT_EQ(result.load(), 0);
  // A round after the refusals runs nothing, so no cancelled or refused call was left queued to
  // run later.
  loop.ProcessEvents();
  EXPECT_EQ(runs, 0);
}

TEST(HeadlessEventLoop, MainThreadOperationsRefuseOtherThreads) {
  THeadlessEventLoop loop;
  // Each of these must throw logic_error when run off the main thread; StopTimer(1) needs no real
  // timer since the thread check comes first.
  const std::vector<std::pair<std::string, std::function<void()>>> operations = {
      {"ProcessEvents", [&] { loop.ProcessEvents(); }},
      {"RunUntil", [&] { loop.RunUntil([] { return true; }); }},
      {"StartTimer", [&] { loop.StartTimer(1ms, [] {}); }},
      {"StopTimer", [&] { loop.StopTimer(1); }},
      {"Shutdown", [&] { loop.Shutdown(); }},
      {"RunPending", [&] { loop.Calls()->RunPending(); }},
  };
  for (const auto &[name, operation] : operations) {
    bool refused = false;
    // A plain reference: clang 14 (sanitizer and fuzz builds) cannot capture a structured binding.
    const std::function<void()> &run = operation;
    // Once every operation was refused, IsShutDown still being false shows the refused Shutdown
    // changed nothing.
    std::thread other([&] {
      try {
        run();
      } catch (const std::logic_error &) {
        refused = true;
      }
    });
    other.join();
    EXPECT_TRUE(refused) << name;
  }
  EXPECT_FALSE(loop.IsShutDown());
  bool isMain = true;
  std::thread other([&] { isMain = loop.IsMainThread(); });
  other.join();
  EXPECT_FALSE(isMain);
  EXPECT_TRUE(loop.IsMainThread());
}

// Deferred calls: a burst is served in one round at its due time without a
// wake-up per call; a deferred call posted while the main thread waits
// shortens the wait; a later synchronous call of the same worker still finds
// it done; a closed queue refuses it like any other.
TEST(HeadlessEventLoop, DeferredCallsAreServedTogetherByTheirDueTime) {
  using Clock = std::chrono::steady_clock;
  using TPostTiming = TMainThreadCallQueue::TPostTiming;
  // The queue also serves as a plain handle: WaitForWork and RunPending are called directly from
  // the main thread here, outside RunUntil.
  THeadlessEventLoop loop;
  const auto &calls = loop.Calls();
  {
    // A burst posted by the main thread itself: no wake-up, one wait until
    // the first call is due, one round for all of them.
    int ran = 0;
    // WakeCount unchanged after 100 deferred posts means no wake-up per call; WaitForWork with the
    // old count returns once they are due, no earlier than kDeferredDelay, and one RunPending runs
    // all 100.
    const auto wakes = calls->WakeCount();
    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(calls->Post([&ran] { ++ran; }, TPostTiming::Deferred));
    EXPECT_EQ(calls->WakeCount(), wakes);
    EXPECT_TRUE(calls->WaitForWork(wakes, start + kHangGuard));
    EXPECT_GE(Clock::now() - start, TMainThreadCallQueue::kDeferredDelay);
    EXPECT_EQ(calls->RunPending(), 100u);
    EXPECT_EQ(ran, 100);
    // A prompt call ends a wait at once.
    ASSERT_TRUE(calls->Post([] {}));
    EXPECT_NE(calls->WakeCount(), wakes);
    EXPECT_TRUE(calls->WaitForWork(calls->WakeCount(), Clock::now() + kHangGuard));
    EXPECT_EQ(calls->RunPending(), 1u);
  }
  {
    // Posted by a worker while the main thread waits with a far deadline.
    std::atomic<bool> ran{false};
    std::thread worker([&] {
      // The 30 ms sleep lets the main thread already be waiting in RunUntil when the deferred call
      // arrives; finishing well before kHangGuard shows the post shortened that wait.
      std::this_thread::sleep_for(30ms);
      calls->Post([&ran] { ran = true; }, TPostTiming::Deferred);
    });
    const auto start = Clock::now();
    EXPECT_TRUE(loop.RunUntil([&] { return ran.load(); }, kHangGuard));
    EXPECT_LT(Clock::now() - start, kHangGuard);
    worker.join();
  }
  {
    std::vector<std::string> order;  // main thread only
    std::atomic<bool> done{false};
    std::thread worker([&] {
      // A deferred post followed by CallSync from the same worker: the order shows the deferred
      // call ran before the synchronous one instead of being left behind it.
      calls->Post([&order] { order.push_back("deferred"); }, TPostTiming::Deferred);
      calls->CallSync([&order] { order.push_back("sync"); });
      done = true;
      calls->Wake();
    });
    EXPECT_TRUE(loop.RunUntil([&] { return done.load(); }, kHangGuard));
    worker.join();
    EXPECT_EQ(order, (std::vector<std::string>{"deferred", "sync"}));
  }
  loop.Shutdown();
  // After Shutdown, deferred posts are refused like prompt ones.
  EXPECT_FALSE(calls->Post([] {}, TPostTiming::Deferred));
}

}  // namespace
}  // namespace skimbolt
