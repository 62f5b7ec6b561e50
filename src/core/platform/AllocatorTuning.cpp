#include "platform/AllocatorTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skimbolt {

bool TuneAllocatorForWalking() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
  const bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeTop)) == 1;
  const bool mmap = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kSystemBufferSize)) == 1;
  return trim && mmap;
#else
  return false;
#endif
}

}  // namespace skimbolt
