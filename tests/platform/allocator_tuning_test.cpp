#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/AllocatorTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skimbolt {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator ignores the settings
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Once tuned, a buffer of a few megabytes (a large page) comes from the heap
// instead of a mapping of its own that would be handed back to the system
// when freed.
TEST(AllocatorTuning, LargePageBuffersComeFromTheHeap) {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
  if (kOwnAllocator) GTEST_SKIP() << "another allocator is in place";
  ASSERT_TRUE(TuneAllocatorForWalking());
  EXPECT_TRUE(TuneAllocatorForWalking());  // again: nothing changes
  const std::size_t mappedBefore = mallinfo2().hblks;
  const std::size_t size = kSystemBufferSize / 2;
  char *buffer = static_cast<char *>(std::malloc(size));
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer, 1, size);
  EXPECT_EQ(mallinfo2().hblks, mappedBefore);
  std::free(buffer);
#else
  GTEST_SKIP() << "not the GNU C library";
#endif
}

#if defined(__GLIBC__)
// The heaps the allocator has made so far, as its own report counts them.
int HeapCount() {
  char *text = nullptr;
  std::size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  if (out == nullptr) return -1;
  malloc_info(0, out);
  std::fclose(out);
  const std::string report(text, size);
  std::free(text);
  int count = 0;
  for (std::size_t at = report.find("<heap nr="); at != std::string::npos; at = report.find("<heap nr=", at + 1)) ++count;
  return count;
}
#endif

// Many threads allocating at once (a walker per site) share a heap per
// processor instead of each getting one that keeps its own peak.
TEST(AllocatorTuning, ManyThreadsShareAFewHeaps) {
#if defined(__GLIBC__)
  if (kOwnAllocator) GTEST_SKIP() << "another allocator is in place";
  ASSERT_TRUE(TuneAllocatorForWalking());
  const int before = HeapCount();
  ASSERT_GT(before, 0);
  constexpr int kThreads = 24;
  std::latch allAllocated(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&allAllocated] {
      // Every thread holds a page buffer while all the others do.
      void *buffer = std::malloc(16 * 1024);
      std::memset(buffer, 1, 64);
      allAllocated.arrive_and_wait();
      std::free(buffer);
    });
  }
  for (auto &thread : threads) thread.join();
  EXPECT_LE(HeapCount(), std::max(before, TunedHeapLimit()));
#else
  GTEST_SKIP() << "not the GNU C library";
#endif
}

// The calloc and realloc handed to the transfer library keep the C library's
// meaning on both sides of the thread-cached size.
TEST(AllocatorTuning, ThreadCachedCallocZeroesEveryBlock) {
  const struct {
    std::size_t count, size;
  } cases[] = {{1, 0}, {1, 1}, {3, 8}, {1, kThreadCachedBlock}, {1, kThreadCachedBlock + 1}, {4, 10000}};
  for (const auto &c : cases) {
    const std::size_t bytes = c.count * c.size;
    // A block of the same size written and freed just before: the next one
    // of that size is likely the same memory.
    void *dirty = std::malloc(bytes == 0 ? 1 : bytes);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, bytes == 0 ? 1 : bytes);
    std::free(dirty);
    auto *block = static_cast<unsigned char *>(ThreadCachedCalloc(c.count, c.size));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; })) << bytes;
    std::free(block);
  }
  EXPECT_EQ(ThreadCachedCalloc(SIZE_MAX / 2 + 1, 2), nullptr);  // the size overflows
}

TEST(AllocatorTuning, ThreadCachedReallocKeepsTheContents) {
  // Growing and shrinking across the thread-cached size.
  const std::size_t sizes[] = {16, 17, 100, 600, kThreadCachedBlock, kThreadCachedBlock + 1, 5000, 300, 40, 2000};
  auto *block = static_cast<unsigned char *>(ThreadCachedRealloc(nullptr, 8));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(i % 251 + 1);
  std::size_t filled = 8;
  for (const std::size_t size : sizes) {
    block = static_cast<unsigned char *>(ThreadCachedRealloc(block, size));
    ASSERT_NE(block, nullptr) << size;
    const std::size_t kept = std::min(filled, size);
    for (std::size_t i = 0; i < kept; ++i)
      ASSERT_EQ(block[i], static_cast<unsigned char>(i % 251 + 1)) << "byte " << i << " after growing to " << size;
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i % 251 + 1);
    filled = size;
  }
  std::free(block);
}

}  // namespace
}  // namespace skimbolt
