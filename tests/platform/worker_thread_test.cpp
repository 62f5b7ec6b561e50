/*
 * Checks TWorkerThread through TBodyThread, a subclass whose Execute runs a test-supplied lambda
 * and whose destructor stops the thread, then records "destroyed" on a shared TProbe. Most tests
 * use a THeadlessEventLoop as the main-thread dispatcher. The body calls Synchronize, which waits
 * for the main thread to run the call, or Queue, which returns at once, and the main thread serves
 * those calls through WaitFor, ProcessEvents or RunUntil. Other tests cover termination, timeouts,
 * self-deleting threads, stored exceptions, releasing a blocked body by Abandon or loop Shutdown,
 * misuse that throws std::logic_error, the installed default dispatcher, and per-thread scheduling
 * settings.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ThreadTestProbe.h"
#include "platform/HeadlessEventLoop.h"
#include "platform/ProcessInfo.h"
#include "platform/WorkerThread.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::kHangGuard;
using testing::TProbe;

// A worker whose body is a function; it reports its destruction to a probe
// that outlives it.
class TBodyThread : public TWorkerThread {
 public:
  using TBody = std::function<void(TBodyThread &)>;
  // Takes an explicit dispatcher, such as a THeadlessEventLoop passed by reference.
  TBodyThread(const TMainThreadDispatcher &dispatcher, TBody body, std::shared_ptr<TProbe> probe)
      : TWorkerThread(dispatcher), body_(std::move(body)), probe_(std::move(probe)) {}
  // Uses the base's default, which the installed-dispatcher test shows is the dispatcher installed
  // at the time.
  TBodyThread(TBody body, std::shared_ptr<TProbe> probe) : body_(std::move(body)), probe_(std::move(probe)) {}
  // Takes a raw call queue; tests pass a null one to get a thread with no dispatcher at all.
  TBodyThread(std::shared_ptr<TMainThreadCallQueue> calls, TBody body, std::shared_ptr<TProbe> probe)
      : TWorkerThread(std::move(calls)), body_(std::move(body)), probe_(std::move(probe)) {}
  // StopAndWait runs while body_ and probe_ still exist, so a body still running never outlives
  // the lambda it executes. "destroyed" is added last, so a probe that has it also shows the
  // thread has stopped.
  ~TBodyThread() override {
    StopAndWait();
    probe_->Add("destroyed");
  }
  using TWorkerThread::Abandoned;
  using TWorkerThread::Queue;
  using TWorkerThread::Synchronize;

 protected:
  // Hands the lambda the thread object, so the body can poll Terminated and make Synchronize and
  // Queue calls on itself.
  void Execute() override { body_(*this); }

 private:
  TBody body_;
  // Shared, so the probe stays readable after a self-deleting thread is gone.
  std::shared_ptr<TProbe> probe_;
};

TEST(WorkerThread, TerminateRequestEndsTheBody) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  std::atomic<int> rounds{0};
  // The body spins with yield until Terminate is called; rounds lets the main thread see that it
  // really started.
  TBodyThread thread(loop, [&](TBodyThread &self) {
    while (!self.Terminated()) {
      ++rounds;
      std::this_thread::yield();
    }
  }, probe);
  thread.Start();
  // Waits for at least one round, so Finished is checked while the body is known to be inside its
  // loop.
  ASSERT_TRUE(Eventually([&] { return rounds.load() > 0; }));
  EXPECT_FALSE(thread.Finished());
  thread.Terminate();
  EXPECT_TRUE(thread.WaitFor(kHangGuard));
  EXPECT_TRUE(thread.Finished());
  // A body that returns normally leaves no stored exception.
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(WorkerThread, WaitForOnTheMainThreadServesTheBodysSyncCalls) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  int counter = 0;  // main thread only
  std::atomic<int> accepted{0};
  TBodyThread thread(loop, [&](TBodyThread &self) {
    for (int i = 0; i < 5; ++i)
      if (self.Synchronize([&] { counter += loop.IsMainThread() ? 1 : 100; })) ++accepted;
  }, probe);
  thread.Start();
  // No event loop runs here: the wait itself must serve the calls.
  EXPECT_TRUE(thread.WaitFor(kHangGuard));
  EXPECT_EQ(counter, 5);
  // The value 5 shows Synchronize returned true each time, meaning the wait really served the
  // calls rather than refusing them.
  EXPECT_EQ(accepted.load(), 5);
}

// Queued calls do not make the body wait, and run on the main thread in the
// order the body made them, before its next synchronous call.
TEST(WorkerThread, QueuedCallsRunInOrderBeforeTheNextSynchronousCall) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  std::vector<std::string> order;  // main thread only
  std::atomic<bool> queuedAll{false};
  TBodyThread thread(loop, [&](TBodyThread &self) {
    for (int i = 0; i < 3; ++i)
      self.Queue([&, i] { order.push_back((loop.IsMainThread() ? "queued " : "off-main ") + std::to_string(i)); });
    // Nobody serves the calls yet: the body got here without waiting.
    queuedAll = true;
    self.Synchronize([&] { order.push_back("sync"); });
    self.Queue([&] { order.push_back("last queued"); });
    self.Synchronize([&] { order.push_back("last sync"); });
  }, probe);
  thread.Start();
  // Once the flag is set, the body has passed all three Queue calls; order still being empty then
  // shows that none of them has run yet.
  ASSERT_TRUE(Eventually([&] { return queuedAll.load(); }));
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(thread.WaitFor(kHangGuard));
  // Each queued call runs before the synchronous call that follows it, including the one queued
  // between the two synchronous calls, so both kinds keep the order the body issued them in.
  EXPECT_EQ(order, (std::vector<std::string>{"queued 0", "queued 1", "queued 2", "sync", "last queued",
                                             "last sync"}));
}

// A call queued by a thread that is abandoned before the call runs is
// skipped; queued from the main thread, a call runs at once; without a
// dispatcher it is refused and the thread asked to end.
TEST(WorkerThread, QueuedCallsOfAnAbandonedThreadAreSkipped) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  auto ran = std::make_shared<std::atomic<int>>(0);
  // probe and ran are captured by value, so both stay alive after the thread deletes itself.
  auto *thread = new TBodyThread(loop, [probe, ran](TBodyThread &self) {
    self.Queue([ran] { ++*ran; });
    probe->Add("queued");
    while (!self.Terminated()) std::this_thread::sleep_for(1ms);
  }, probe);
  thread->SetFreeOnTerminate(true);
  thread->Start();
  ASSERT_TRUE(probe->WaitFor("queued"));
  // The body leaves its loop only once Terminated is true, so reaching "destroyed" shows that
  // Abandon asks the thread to end and the free-on-terminate thread then deletes itself.
  thread->Abandon();
  ASSERT_TRUE(probe->WaitFor("destroyed"));
  // The loop is served only now; ran staying 0 shows the abandoned thread's queued call was
  // dropped rather than run late.
  loop.ProcessEvents();
  EXPECT_EQ(ran->load(), 0);

  auto probe2 = std::make_shared<TProbe>();
  TBodyThread idle(loop, [](TBodyThread &) {}, probe2);
  int here = 0;
  // idle is never started; the call still runs before Queue returns, because it comes from the
  // main thread.
  EXPECT_TRUE(idle.Queue([&] { ++here; }));
  EXPECT_EQ(here, 1);

  // The thread is never started, yet a refused Queue call alone sets Terminated.
  TBodyThread orphan(std::shared_ptr<TMainThreadCallQueue>(), [](TBodyThread &) {}, probe2);
  EXPECT_FALSE(orphan.Queue([&] { ++here; }));
  EXPECT_TRUE(orphan.Terminated());
  EXPECT_EQ(here, 1);
}

TEST(WorkerThread, WaitForGivesUpAtItsTimeout) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  TBodyThread thread(loop, [](TBodyThread &self) {
    while (!self.Terminated()) std::this_thread::sleep_for(1ms);
  }, probe);
  thread.Start();
  // The body ends only on Terminate, so a 10ms wait must time out and return false; the thread is
  // still running and needs Terminate and a second wait.
  EXPECT_FALSE(thread.WaitFor(10ms));
  thread.Terminate();
  EXPECT_TRUE(thread.WaitFor(kHangGuard));
}

TEST(WorkerThread, FreeOnTerminateRunsTheEndEventThenDeletesItself) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  auto *thread = new TBodyThread(loop, [probe](TBodyThread &self) {
    probe->Add("body");
    self.Synchronize([probe] { probe->Add("sync"); });
  }, probe);
  thread->SetFreeOnTerminate(true);
  // The end event records whether it was delivered on the main thread.
  thread->SetOnTerminate([probe, &loop] { probe->Add(loop.IsMainThread() ? "end on main" : "end elsewhere"); });
  thread->Start();
  thread = nullptr;  // the thread owns itself now
  // RunUntil serves the loop, which both the body's Synchronize and the main-thread end event need
  // in order to progress.
  EXPECT_TRUE(loop.RunUntil([&] { return probe->Has("destroyed"); }, kHangGuard));
  // The end event comes after the body's last synchronous call and before the thread deletes
  // itself.
  EXPECT_EQ(probe->Events(), (std::vector<std::string>{"body", "sync", "end on main", "destroyed"}));
}

TEST(WorkerThread, ExceptionEscapingTheBodyIsKept) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  TBodyThread thread(loop, [](TBodyThread &) { throw std::runtime_error("body failed"); }, probe);
  thread.SetOnTerminate([probe] { probe->Add("end"); });
  thread.Start();
  EXPECT_TRUE(thread.WaitFor(kHangGuard));
  // The exception from the body is caught and stored instead of escaping the thread, and the end
  // event still fires.
  ASSERT_NE(thread.FatalException(), nullptr);
  try {
    // Rethrowing shows the stored pointer holds the original runtime_error with its message.
    std::rethrow_exception(thread.FatalException());
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "body failed");
  }
  EXPECT_TRUE(probe->Has("end"));
}

// A body blocked in a synchronous call the main thread does not serve, then
// let go by abandoning it or by shutting the loop down.
struct TReleaseCase {
  const char *name;
  // Whether the thread deletes itself once its body ends.
  bool freeOnTerminate;
  // Whether the main thread calls Abandon on the blocked thread.
  bool abandon;
  // Whether the loop is shut down while the body is blocked.
  bool shutdown;
};

class WorkerThreadRelease : public ::testing::TestWithParam<TReleaseCase> {};

TEST_P(WorkerThreadRelease, BlockedSyncCallIsReleasedAndTheObjectFreed) {
  const TReleaseCase &c = GetParam();
  auto loop = std::make_unique<THeadlessEventLoop>();
  auto probe = std::make_shared<TProbe>();
  auto callRan = std::make_shared<std::atomic<bool>>(false);
  auto *thread = new TBodyThread(*loop, [probe, callRan](TBodyThread &self) {
    probe->Add("blocking");
    // Nothing serves the loop, so this call can only return through Abandon or Shutdown, and in
    // every case it must return false.
    bool first = self.Synchronize([callRan] { *callRan = true; });
    probe->Add(first ? "first ran" : "first refused");
    probe->Add(self.Terminated() ? "terminated" : "not terminated");
    // After the release, a second synchronous call is refused at once instead of blocking again.
    bool second = self.Synchronize([callRan] { *callRan = true; });
    probe->Add(second ? "second ran" : "second refused");
  }, probe);
  thread->SetFreeOnTerminate(c.freeOnTerminate);
  thread->SetOnTerminate([probe] { probe->Add("end event"); });
  thread->Start();
  ASSERT_TRUE(probe->WaitFor("blocking"));
  // Waits until the call is really in the loop's queue, so the release is tested against a call
  // that is pending.
  ASSERT_TRUE(Eventually([&] { return loop->Calls()->HasPending(); }));

  if (c.abandon) thread->Abandon();
  // From here the test holds no pointer. The object is freed either by free-on-terminate or, in
  // the owned case, by the earlier Abandon.
  thread = nullptr;
  if (c.shutdown) loop->Shutdown();

  ASSERT_TRUE(probe->WaitFor("destroyed"));
  // There is no "end event" entry in any case: a released thread does not deliver its OnTerminate
  // handler.
  EXPECT_EQ(probe->Events(), (std::vector<std::string>{"blocking", "first refused", "terminated", "second refused",
                                                       "destroyed"}));
  EXPECT_FALSE(*callRan);
  // Nothing of the released thread is left for the loop to run.
  if (!c.shutdown) {
    // A zero result shows the refused call was removed from the loop's queue, not left to run.
    EXPECT_EQ(loop->ProcessEvents(), 0u);
  }
  loop.reset();
  // Destroying the loop must not run the refused call either.
  EXPECT_FALSE(*callRan);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerThreadRelease,
                         ::testing::Values(TReleaseCase{"AbandonFreeOnTerminate", true, true, false},
                                           TReleaseCase{"AbandonOwned", false, true, false},
                                           TReleaseCase{"ShutdownFreeOnTerminate", true, false, true},
                                           TReleaseCase{"AbandonThenShutdown", false, true, true}),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(WorkerThread, AbandoningAFinishedOrUnstartedThreadDeletesItAtOnce) {
  THeadlessEventLoop loop;
  for (bool started : {true, false}) {
    auto probe = std::make_shared<TProbe>();
    auto *thread = new TBodyThread(loop, [](TBodyThread &) {}, probe);
    if (started) {
      thread->Start();
      // Waits for the body to finish, so Abandon meets a thread that has already ended.
      ASSERT_TRUE(Eventually([&] { return thread->Finished(); }));
    }
    thread->Abandon();
    // In both cases Abandon deletes the object before it returns, because no body is running.
    EXPECT_TRUE(probe->Has("destroyed")) << (started ? "finished" : "unstarted");
  }
}

TEST(WorkerThread, DeletingARunningOwnedThreadStopsAndWaitsForIt) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  auto thread = std::make_unique<TBodyThread>(loop, [probe](TBodyThread &self) {
    probe->Add("running");
    while (!self.Terminated()) self.Synchronize([] {});
    probe->Add("body ended");
  }, probe);
  thread->Start();
  ASSERT_TRUE(probe->WaitFor("running"));
  thread.reset();
  // "body ended" before "destroyed" shows that deletion terminated the body and waited for it to
  // return.
  EXPECT_EQ(probe->Events(), (std::vector<std::string>{"running", "body ended", "destroyed"}));
}

TEST(WorkerThread, MisuseIsRefused) {
  THeadlessEventLoop loop;
  auto probe = std::make_shared<TProbe>();
  std::atomic<bool> release{false};
  // Eventually is used only to hold the body until release is set, keeping the thread running
  // while the setters are tried.
  auto *owned = new TBodyThread(loop, [&](TBodyThread &) { Eventually([&] { return release.load(); }); }, probe);
  owned->Start();
  // Once started, a second Start throws, and so does every scheduling or event setter.
  EXPECT_THROW(owned->Start(), std::logic_error);
  EXPECT_THROW(owned->SetFreeOnTerminate(true), std::logic_error);
  EXPECT_THROW(owned->SetIdlePriority(true), std::logic_error);
  EXPECT_THROW(owned->SetBatchScheduling(true), std::logic_error);
  EXPECT_THROW(owned->SetAffinityMask(1), std::logic_error);
  EXPECT_THROW(owned->SetOnTerminate([] {}), std::logic_error);
  release = true;
  EXPECT_TRUE(owned->WaitFor(kHangGuard));
  delete owned;

  auto freeProbe = std::make_shared<TProbe>();
  std::atomic<bool> releaseFree{false};
  auto *freeing = new TBodyThread(loop, [&](TBodyThread &) { Eventually([&] { return releaseFree.load(); }); },
                                  freeProbe);
  freeing->SetFreeOnTerminate(true);
  freeing->Start();
  // A free-on-terminate thread refuses WaitFor, so the test waits on the probe for its
  // self-deletion instead.
  EXPECT_THROW(freeing->WaitFor(), std::logic_error);
  releaseFree = true;
  EXPECT_TRUE(freeProbe->WaitFor("destroyed"));

  // The body may not wait for or abandon its own thread.
  auto selfProbe = std::make_shared<TProbe>();
  TBodyThread selfish(loop, [selfProbe](TBodyThread &self) {
    // Pairs each operation's name with a lambda that tries it from inside the body; a logic_error
    // counts as refused.
    for (auto &[name, operation] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"WaitFor", [&] { self.WaitFor(); }}, {"Abandon", [&] { self.Abandon(); }}}) {
      try {
        operation();
        selfProbe->Add(name + " allowed");
      } catch (const std::logic_error &) {
        selfProbe->Add(name + " refused");
      }
    }
  }, selfProbe);
  selfish.Start();
  EXPECT_TRUE(selfish.WaitFor(kHangGuard));
  EXPECT_EQ(selfProbe->Events(), (std::vector<std::string>{"WaitFor refused", "Abandon refused"}));
}

TEST(WorkerThread, SynchronizeWithoutADispatcherIsRefused) {
  auto probe = std::make_shared<TProbe>();
  // An empty call queue means no dispatcher: Synchronize returns false without running the call,
  // and the thread is marked terminated.
  TBodyThread thread(std::shared_ptr<TMainThreadCallQueue>{}, [probe](TBodyThread &self) {
    bool ran = self.Synchronize([probe] { probe->Add("ran"); });
    probe->Add(ran ? "accepted" : "refused");
    probe->Add(self.Terminated() ? "terminated" : "not terminated");
  }, probe);
  thread.Start();
  EXPECT_TRUE(thread.WaitFor(kHangGuard));
  EXPECT_EQ(probe->Events(), (std::vector<std::string>{"refused", "terminated"}));
}

TEST(WorkerThread, DefaultDispatcherIsTheInstalledOneWhileItLives) {
  auto probe = std::make_shared<TProbe>();
  auto body = [probe](TBodyThread &self) { probe->Add(self.Synchronize([] {}) ? "served" : "refused"); };
  {
    THeadlessEventLoop loop;
    // From here on, threads built without a dispatcher use this loop's call queue.
    TMainThreadDispatcher::Install(&loop);
    ASSERT_EQ(TMainThreadDispatcher::InstalledCalls(), loop.Calls());
    // Built after the loop, so it is destroyed first, while the installed loop still exists.
    TBodyThread thread(body, probe);
    thread.Start();
    EXPECT_TRUE(thread.WaitFor(kHangGuard));
  }
  // Once the loop is destroyed at the end of the scope, nothing is installed, so the installation
  // never outlives the loop.
  EXPECT_EQ(TMainThreadDispatcher::InstalledCalls(), nullptr);
  EXPECT_EQ(probe->Events(), (std::vector<std::string>{"served", "destroyed"}));
}

// True if the calling thread runs under SCHED_IDLE, or failing that has nice value 19 for its own
// kernel thread id. errno is cleared first because getpriority can return -1 as a valid value, so
// only errno tells a failure apart.
bool ThreadIsIdle() {
  if (sched_getscheduler(0) == SCHED_IDLE) return true;
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))) == 19 && errno == 0;
}

TEST(WorkerThread, SchedulingSettingsApplyToTheThreadOnly) {
  const std::uint32_t inherited = CurrentThreadAffinityMask();
  ASSERT_NE(inherited, 0u);
  // x & (~x + 1) keeps only the lowest set bit. For an inherited mask of 0b1100, ~x + 1 ends in
  // ...0100, which gives 0b0100: one CPU the thread already may use.
  const std::uint32_t lowest = inherited & (~inherited + 1);
  const int inheritedClass = sched_getscheduler(0);
  struct TCase {
    bool idle;
    bool batch;
    std::uint32_t mask;
    bool expectIdle;
    bool expectBatch;
    std::uint32_t expectMask;
  };
  // A mask of 0 leaves affinity unchanged, so the thread keeps the inherited mask; batch alone
  // does show up as SCHED_BATCH.
  const TCase cases[] = {
      {false, false, 0, false, false, inherited},
      {true, false, 0, true, false, inherited},
      {false, false, lowest, false, false, lowest},
      {true, false, lowest, true, false, lowest},
      {false, true, 0, false, true, inherited},
      {true, true, lowest, true, false, lowest},  // idle wins
  };
  THeadlessEventLoop loop;
  for (const TCase &c : cases) {
    auto probe = std::make_shared<TProbe>();
    // Starting from the opposite of the expected values makes a body that never ran fail the
    // checks.
    bool idle = !c.expectIdle;
    bool batch = !c.expectBatch;
    std::uint32_t mask = 0;
    TBodyThread thread(loop, [&](TBodyThread &) {
      idle = ThreadIsIdle();
      batch = sched_getscheduler(0) == SCHED_BATCH;
      mask = CurrentThreadAffinityMask();
    }, probe);
    // All three settings are made before Start, since after it they throw.
    thread.SetIdlePriority(c.idle);
    thread.SetBatchScheduling(c.batch);
    thread.SetAffinityMask(c.mask);
    thread.Start();
    ASSERT_TRUE(thread.WaitFor(kHangGuard));
    const std::string trace = "idle " + std::to_string(c.idle) + " batch " + std::to_string(c.batch) + " mask " +
                              std::to_string(c.mask);
    EXPECT_EQ(idle, c.expectIdle) << trace;
    EXPECT_EQ(batch, c.expectBatch) << trace;
    EXPECT_EQ(mask, c.expectMask) << trace;
  }
  // The main thread keeps its own priority, class and mask, so the settings reached the worker
  // alone.
  EXPECT_FALSE(ThreadIsIdle());
  EXPECT_EQ(sched_getscheduler(0), inheritedClass);
  EXPECT_EQ(CurrentThreadAffinityMask(), inherited);
}

}  // namespace
}  // namespace skimbolt
