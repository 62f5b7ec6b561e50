#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace
}  // namespace skimbolt
