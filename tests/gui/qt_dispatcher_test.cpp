// The Qt main-thread dispatcher: posted and synchronous calls, timers, nested
// loops and modal dialogs, shutdown with waiting workers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "adapters/QtMainThreadDispatcher.h"
#include "GuiTestEnvironment.h"

using namespace std::chrono_literals;
using skimbolt::TMainThreadDispatcher;
using skimbolt::gui::TQtMainThreadDispatcher;
using skimbolt::guitest::WaitFor;

TEST(QtDispatcher, PostedCallsRunInOrderOnTheMainThread) {
  TQtMainThreadDispatcher dispatcher;
  std::vector<int> order;
  // onMain starts true and is only ever cleared, so a single call run off the main thread fails
  // the final check.
  std::atomic<bool> onMain{true};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      dispatcher.Post([&, i] {
        if (!dispatcher.IsMainThread()) onMain = false;
        order.push_back(i);
      });
  });
  // All 100 posts are queued before the main thread serves any; RunUntil then drains them, and the
  // index loop checks they ran in posting order, 0 through 99.
  worker.join();
  EXPECT_TRUE(dispatcher.RunUntil([&] { return order.size() == 100; }, 5s));
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(onMain);
}

TEST(QtDispatcher, SynchronousCallsFromManyWorkersAreServedWhileTheMainThreadWaits) {
  TQtMainThreadDispatcher dispatcher;
  int counter = 0;  // touched on the main thread only
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 25; ++w)
    workers.emplace_back([&] {
      // With 25 workers making 200 calls each, the expected total is 5000; counter is a plain int,
      // so that total relies on each call running on the main thread while its worker waits.
      for (int i = 0; i < 200; ++i) EXPECT_TRUE(dispatcher.CallSync([&] { ++counter; }));
      ++finished;
      // A change to finished is not a queued call, so Wake is what makes RunUntil check its
      // predicate again.
      dispatcher.Wake();
    });
  EXPECT_TRUE(dispatcher.RunUntil([&] { return finished == 25; }, 30s));
  // The joins come after RunUntil because the workers need the main thread to serve their calls;
  // joining first would block that thread.
  for (auto &t : workers) t.join();
  EXPECT_EQ(counter, 25 * 200);
}

TEST(QtDispatcher, CallFromTheMainThreadToItselfRunsAtOnce) {
  TQtMainThreadDispatcher dispatcher;
  bool ran = false;
  EXPECT_TRUE(dispatcher.CallSync([&] { ran = true; }));
  EXPECT_TRUE(ran);
  // Nested: a synchronous call made from inside a served call.
  int depth = 0;
  // The inner call is made from inside an outer served call; depth reaching 2 shows it also ran at
  // once instead of waiting on the busy main thread.
  EXPECT_TRUE(dispatcher.CallSync([&] { dispatcher.CallSync([&] { depth = 2; }); }));
  EXPECT_EQ(depth, 2);
}

TEST(QtDispatcher, SynchronousCallsAreServedInsideAModalDialog) {
  TQtMainThreadDispatcher dispatcher;
  QDialog dialog;
  std::atomic<bool> served{false};
  std::thread worker;
  // A zero-delay timer starts the worker only once dialog.exec() runs its own loop, so the
  // worker's CallSync has to be served by that modal loop.
  QTimer::singleShot(0, &dialog, [&] {
    worker = std::thread([&] {
      served = dispatcher.CallSync([] {});
      // Posting accept back to the main thread ends exec with Accepted, the result checked below.
      dispatcher.Post([&] { dialog.accept(); });
    });
  });
  // If the call were never served, this timer rejects after 10000 ms, so exec returns Rejected
  // instead of hanging.
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });  // safety net
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  worker.join();
  EXPECT_TRUE(served);
}

TEST(QtDispatcher, RunUntilTimesOutAndWakesOnRequest) {
  TQtMainThreadDispatcher dispatcher;
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(dispatcher.RunUntil([] { return false; }, 150ms));
  const auto waited = std::chrono::steady_clock::now() - begin;
  // The 10 ms margin below 150 ms allows for timer granularity; the 5 s bound only catches a wait
  // that never ended.
  EXPECT_GE(waited, 140ms);
  EXPECT_LT(waited, 5s);

  // A flag set by a worker that only calls Wake ends the wait.
  std::atomic<bool> flag{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(50ms);
    flag = true;
    dispatcher.Wake();
  });
  EXPECT_TRUE(dispatcher.RunUntil([&] { return flag.load(); }, 10s));
  worker.join();

  // Quit ends the wait with false.
  dispatcher.Post([&] { dispatcher.Quit(); });
  // The posted Quit runs inside this RunUntil and ends it with false, long before the 10 s
  // deadline.
  EXPECT_FALSE(dispatcher.RunUntil([] { return false; }, 10s));
}

TEST(QtDispatcher, TimersRepeatStopAndAreNotReenteredByNestedLoops) {
  TQtMainThreadDispatcher dispatcher;
  int single = 0;
  dispatcher.StartTimer(10ms, [&] { ++single; }, TMainThreadDispatcher::TTimerKind::SingleShot);

  int ticks = 0;
  int maxDepth = 0;
  int depth = 0;
  TMainThreadDispatcher::TTimerId id = 0;
  id = dispatcher.StartTimer(5ms, [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    ++ticks;
    // A nested loop inside the event: the same timer must not fire in it.
    dispatcher.RunUntil([] { return false; }, 30ms);
    if (ticks == 3) {
      // The third tick stops its own timer, so ticks ends at 3 and the later StopTimer on the same
      // id returns false.
      EXPECT_TRUE(dispatcher.StopTimer(id));  // stops itself
    }
    --depth;
  });
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_TRUE(dispatcher.RunUntil([&] { return !dispatcher.TimerActive(id); }, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);  // the nested loops' own deadlines fired
  // The extra 50 ms gives any stray tick or repeat of the single shot a chance to fire before the
  // counts are checked.
  dispatcher.RunUntil([] { return false; }, 50ms);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(single, 1);
  EXPECT_FALSE(dispatcher.StopTimer(id));
}

TEST(QtDispatcher, ShutdownReleasesWaitingWorkersAndRefusesLaterCalls) {
  auto dispatcher = std::make_unique<TQtMainThreadDispatcher>();
  // Each worker holds its own copy of this handle, which outlives the reset below, so calls can
  // still be made through it afterwards.
  auto calls = dispatcher->Calls();
  std::atomic<int> released{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&, calls] {
      if (!calls->CallSync([] {})) ++released;
    });
  // The main thread never serves them: destroying the dispatcher must release them.
  std::this_thread::sleep_for(100ms);
  // Destroying the dispatcher must make each blocked CallSync return false, so released reaches 4.
  dispatcher.reset();
  for (auto &t : workers) t.join();
  EXPECT_EQ(released, 4);
  EXPECT_FALSE(calls->CallSync([] {}));
  EXPECT_FALSE(calls->Post([] {}));
}

TEST(QtDispatcher, WorkersOutlivingTheDispatcherAreRefusedWithoutHarm) {
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  std::vector<std::thread> workers;
  {
    TQtMainThreadDispatcher dispatcher;
    auto calls = dispatcher.Calls();
    for (int i = 0; i < 8; ++i)
      workers.emplace_back([&stop, &refused, calls] {
        bool sawRefusal = false;
        // Each worker keeps posting, waking and calling until a call is refused, so calls are
        // still in flight when the dispatcher is destroyed at the end of the block.
        while (!stop && !sawRefusal) {
          calls->Post([] {});
          calls->Wake();
          if (!calls->CallSync([] {})) sawRefusal = true;
        }
        if (sawRefusal) ++refused;
      });
    dispatcher.RunUntil([] { return false; }, 100ms);
  }
  // Every worker meets the closed queue soon after; none may crash or hang.
  const auto begin = std::chrono::steady_clock::now();
  while (refused < 8 && std::chrono::steady_clock::now() - begin < 10s) std::this_thread::sleep_for(10ms);
  // Setting stop ends the loop of any worker not yet refused, so the joins cannot hang; refused
  // equal to 8 then shows that every worker met a refusal.
  stop = true;
  for (auto &t : workers) t.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(refused, 8);
}
