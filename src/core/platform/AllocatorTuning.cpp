/*
 * Applies the header's allocator settings through glibc's mallopt and provides calloc and realloc
 * replacements that route small blocks through malloc.
 */
#include "platform/AllocatorTuning.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skimbolt {

int TunedHeapLimit() {
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure; the clamp makes that one processor and caps at 1024, so eight
  // online processors give a limit of 8.
  return kHeapsPerProcessor * static_cast<int>(std::clamp(processors, 1L, 1024L));
}

bool TuneAllocatorForWalking() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD) && defined(M_ARENA_MAX)
  // All three settings are tried even when one fails; mallopt returns 1 on success.
  const bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeTop)) == 1;
  const bool mmap = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kSystemBufferSize)) == 1;
  const bool heaps = mallopt(M_ARENA_MAX, TunedHeapLimit()) == 1;
  return trim && mmap && heaps;
#else
  return false;
#endif
}

void *ThreadCachedCalloc(std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  // An overflowing count times size returns null as calloc does, with nothing allocated.
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  if (bytes > kThreadCachedBlock) return std::calloc(count, size);
  void *block = std::malloc(bytes);
  if (block != nullptr) std::memset(block, 0, bytes);
  return block;
}

void *ThreadCachedRealloc(void *block, std::size_t size) noexcept {
#if defined(__GLIBC__)
  if (block == nullptr || size == 0 || size > kThreadCachedBlock) return std::realloc(block, size);
  const std::size_t usable = malloc_usable_size(block);
  // A shrink, or a growth that still fits the block's usable size, returns the same block
  // untouched.
  if (size <= usable) return block;
  void *moved = std::malloc(size);
  if (moved == nullptr) return nullptr;
  // The usable size is all the old block holds and is below `size` here, so the copy stays inside
  // both blocks.
  std::memcpy(moved, block, usable);
  std::free(block);
  return moved;
#else
  return std::realloc(block, size);
#endif
}

}  // namespace skimbolt
