#pragma once
// Settings of the C library's allocator for a process that walks: every
// walker thread allocates and frees buffers of page size (tens of kilobytes)
// for every page. By default the allocator hands the free top of each
// thread's heap back to the system as soon as it passes 128 KiB and serves
// buffers above a moving size straight from the system, so the same memory
// is returned and faulted in again page after page. Here the free top is
// kept up to kKeptFreeTop and buffers below kSystemBufferSize come from the
// heaps: the process keeps at most what it used at its peak.
//
// The allocator also gives threads heaps of their own as they contend, up to
// eight per processor: with one walker thread per site, each of a score of
// heaps kept its own peak of page buffers, a megabyte apiece that the others
// could not reuse. Walkers spend their time waiting on the network, so one
// heap per processor (kHeapsPerProcessor) is enough to keep them from waiting
// on each other. One heap for the whole process was measured too, on two
// processors: 0.7 MB less at the peak of a walk of two dozen walkers, but
// about 4 % more processor time per page, the walkers waiting on its lock.
//
// Threads: call on the main thread before the walkers start; it applies to
// the whole process. Calling it again changes nothing.

#include <cstddef>

namespace skimbolt {

inline constexpr std::size_t kKeptFreeTop = 64u * 1024 * 1024;
inline constexpr std::size_t kSystemBufferSize = 4u * 1024 * 1024;
inline constexpr int kHeapsPerProcessor = 1;

// The most heaps the allocator makes once tuned (for this machine).
int TunedHeapLimit();

// True when the allocator took the settings (false on a C library without
// them, or under a tool that replaces the allocator).
bool TuneAllocatorForWalking();

}  // namespace skimbolt
