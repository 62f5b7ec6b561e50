/*
 * Tests the processor and process helpers of platform/ProcessInfo.h: parsing the kernel's
 * processor-list text into 32-bit masks, the default affinity rule, per-thread affinity and idle
 * priority, and counts of threads and resident memory. Several tests compare the helpers with what
 * the kernel reports directly, through /proc/self/status, sched_getscheduler or a forked child. A
 * mask holds bit n for processor n, so only processors 0 to 31 fit.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ThreadTestProbe.h"
#include "platform/ProcessInfo.h"

namespace skimbolt {
namespace {

using testing::Eventually;

TEST(ProcessInfo, ParseProcessorList) {
  struct TCase {
    const char *text;
    std::optional<std::uint32_t> mask;
  };
  // A list is comma-separated numbers or low-high ranges, with one trailing newline allowed;
  // "0-3,8-11" sets bits 0 to 3 and 8 to 11, giving 0xF0F. Empty, reversed, open-ended, stray
  // comma or space, or negative text yields nullopt. Processors above 31 are dropped rather than
  // refused, so "32-63" gives 0.
  const TCase cases[] = {
      {"0", 0x1},
      {"0\n", 0x1},
      {"0-3", 0xF},
      {"1-3", 0xE},
      {"0-3,8-11", 0xF0F},
      {"0,2,4", 0x15},
      {"5,1", 0x22},
      {"31", 0x80000000u},
      {"30-33", 0xC0000000u},  // processors above 31 cannot be expressed
      {"32-63", 0x0},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"a", std::nullopt},
      {"3-1", std::nullopt},
      {"0-", std::nullopt},
      {"0,", std::nullopt},
      {",0", std::nullopt},
      {"0 1", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const TCase &c : cases) EXPECT_EQ(ParseProcessorList(c.text), c.mask) << '"' << c.text << '"';
}

TEST(ProcessInfo, DefaultAffinityLeavesTheFirstProcessorOut) {
  struct TCase {
    std::uint32_t system, process, expected;
    bool several, single;
  };
  // The expected mask is the machine mask with its lowest bit cleared, unless that bit is the only
  // one: 0xF gives 0xE even for process 0x3, and 0xA gives 0x8.
  const TCase cases[] = {
      {0x1, 0x1, 0x1, false, true},
      {0xF, 0xF, 0xE, true, false},
      {0xF, 0x3, 0xE, true, false},
      {0x3, 0x2, 0x2, true, false},
      // A machine whose processor 0 is offline: the lowest online processor
      // is left out, and no processor outside the machine is added.
      {0xA, 0xA, 0x8, true, false},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu, true, false},
  };
  for (const TCase &c : cases) {
    // The third field marks the masks as known.
    TProcessorMasks masks{c.system, c.process, true};
    EXPECT_EQ(masks.DefaultAffinityMask(), c.expected) << std::hex << c.system << " " << c.process;
    EXPECT_EQ(masks.MoreThanOneProcessor(), c.several) << std::hex << c.system;
    EXPECT_EQ(masks.SingleProcessor(), c.single) << std::hex << c.system;
  }
}

TEST(ProcessInfo, ProcessorMasksAgreeWithTheSystem) {
  TProcessorMasks masks = QueryProcessorMasks();
  ASSERT_TRUE(masks.Known);
  EXPECT_NE(masks.Process, 0u);
  EXPECT_EQ(masks.Process & ~masks.System, 0u) << "the process runs only on processors of the machine";
  EXPECT_LE(std::popcount(masks.System), OnlineProcessorCount());
  // This test runs on the process's main thread, which has the process mask.
  EXPECT_EQ(masks.Process, CurrentThreadAffinityMask());
}

TEST(ProcessInfo, ThreadAffinityAndPriorityAreSetForTheCallingThreadOnly) {
  const std::uint32_t process = CurrentThreadAffinityMask();
  ASSERT_NE(process, 0u);
  // x & (~x + 1) keeps only the lowest set bit: for 0b1100, ~x + 1 ends in 0100, so the result is
  // 0b0100.
  const std::uint32_t lowest = process & (~process + 1);
  // Zero when all 32 processors exist, and then that check is skipped.
  const std::uint32_t outside = ~QueryProcessorMasks().System;  // no online processor
  struct TResult {
    // setZero and setOutside start true, so the expected false has to come from the call.
    bool setLowest = false, setZero = true, setOutside = true, idle = false;
    std::uint32_t afterLowest = 0, afterZero = 0, afterOutside = 0;
    int policy = -1;
  } r;
  // The changes run on their own thread so that, afterwards, the main thread's mask and policy can
  // be checked as untouched.
  std::thread worker([&] {
    r.setLowest = SetCurrentThreadAffinityMask(lowest);
    r.afterLowest = CurrentThreadAffinityMask();
    // A refused mask returns false and leaves the previous one in place, so afterZero and
    // afterOutside still equal lowest.
    r.setZero = SetCurrentThreadAffinityMask(0);
    r.afterZero = CurrentThreadAffinityMask();
    if (outside != 0) {
      r.setOutside = SetCurrentThreadAffinityMask(outside);
      r.afterOutside = CurrentThreadAffinityMask();
    }
    r.idle = SetCurrentThreadIdlePriority();
    r.policy = sched_getscheduler(0);
  });
  worker.join();
  EXPECT_TRUE(r.setLowest);
  EXPECT_EQ(r.afterLowest, lowest);
  EXPECT_FALSE(r.setZero);
  EXPECT_EQ(r.afterZero, lowest);
  if (outside != 0) {
    EXPECT_FALSE(r.setOutside);
    EXPECT_EQ(r.afterOutside, lowest);
  }
  EXPECT_TRUE(r.idle);
  EXPECT_EQ(r.policy, SCHED_IDLE);
  EXPECT_EQ(CurrentThreadAffinityMask(), process);
  EXPECT_NE(sched_getscheduler(0), SCHED_IDLE);
}

// The kernel's own count of this process's threads.
int StatusThreadCount() {
  // Parses the number after the 8-character "Threads:" prefix, and gives -1 when no such line
  // exists.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

TEST(ProcessInfo, ThreadCountFollowsRunningThreads) {
  constexpr int kExtra = 5;
  const int before = ProcessThreadCount();
  ASSERT_GE(before, 1);

  // Each extra thread counts itself ready under the mutex and then blocks until release, so all
  // five are alive when the count is taken.
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  int ready = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kExtra; ++i)
    threads.emplace_back([&] {
      std::unique_lock lock(mutex);
      ++ready;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    });
  {
    std::unique_lock lock(mutex);
    // kHangGuard bounds the wait, so a thread that never starts fails the test instead of hanging
    // it.
    ASSERT_TRUE(cv.wait_for(lock, testing::kHangGuard, [&] { return ready == kExtra; }));
  }
  const int during = ProcessThreadCount();
  const int status = StatusThreadCount();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  for (auto &t : threads) t.join();

  EXPECT_EQ(during, status);
  EXPECT_GE(during, before + kExtra);
  // Joined threads can leave the kernel's count with a delay, so the drop is polled rather than
  // checked once.
  EXPECT_TRUE(Eventually([&] { return ProcessThreadCount() <= during - kExtra; }));
}

TEST(ProcessInfo, ThreadCountOfASingleThreadedProcessIsOne) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer starts a thread of its own in a forked child";
#endif
  // A forked child has exactly one thread; it reports its count as its exit
  // status (-1 as 255).
  pid_t child = fork();
  ASSERT_NE(child, -1);
  // _exit ends the child without running atexit handlers or flushing stdio inherited from the
  // parent.
  if (child == 0) _exit(ProcessThreadCount() & 0xFF);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The resident figure follows the memory the process touches, not what it
// reserves: 128 MiB reserved add little, 64 MiB of them written add most of that.
TEST(ProcessInfo, ResidentMemoryFollowsTouchedMemory) {
  constexpr std::size_t kMebibyte = 1024 * 1024;
  const std::int64_t before = ProcessResidentBytes();
  ASSERT_GT(before, static_cast<std::int64_t>(kMebibyte));
  // new char[] without an initializer leaves the bytes unwritten, so its pages need not be
  // resident yet.
  const std::unique_ptr<char[]> block(new char[128 * kMebibyte]);  // left unwritten
  const std::int64_t reserved = ProcessResidentBytes();
  EXPECT_LT(reserved, before + static_cast<std::int64_t>(32 * kMebibyte));
  // One byte per 4096-byte page makes each of the 64 MiB resident; the 32 and 48 MiB bounds leave
  // slack for other memory used meanwhile.
  for (std::size_t i = 0; i < 64 * kMebibyte; i += 4096) block[i] = static_cast<char>(i / 4096);
  const std::int64_t touched = ProcessResidentBytes();
  EXPECT_GE(touched, reserved + static_cast<std::int64_t>(48 * kMebibyte));
  // Reading back a written byte gives the writes a use.
  EXPECT_EQ(block[4096], static_cast<char>(1));
}

}  // namespace
}  // namespace skimbolt
