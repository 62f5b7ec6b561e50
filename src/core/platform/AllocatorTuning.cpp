#include "platform/AllocatorTuning.h"

#include <unistd.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skimbolt {

int TunedHeapLimit() {
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  return kHeapsPerProcessor * static_cast<int>(std::clamp(processors, 1L, 1024L));
}

bool TuneAllocatorForWalking() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD) && defined(M_ARENA_MAX)
  const bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeTop)) == 1;
  const bool mmap = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kSystemBufferSize)) == 1;
  const bool heaps = mallopt(M_ARENA_MAX, TunedHeapLimit()) == 1;
  return trim && mmap && heaps;
#else
  return false;
#endif
}

}  // namespace skimbolt
