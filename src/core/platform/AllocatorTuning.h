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
// Small blocks (up to kThreadCachedBlock) are served by malloc and free from
// a cache of the calling thread, without a heap's lock; the C library's
// calloc and realloc take the lock for every block. ThreadCachedCalloc and
// ThreadCachedRealloc are the two for small blocks through malloc, handed to
// libraries that allocate many of them per request.
//
// Threads: call TuneAllocatorForWalking on the main thread before the
// walkers start; it applies to the whole process. Calling it again changes
// nothing. The two allocation functions may be called from any thread.

#include <cstddef>

namespace skimbolt {

inline constexpr std::size_t kKeptFreeTop = 64u * 1024 * 1024;
inline constexpr std::size_t kSystemBufferSize = 4u * 1024 * 1024;
inline constexpr int kHeapsPerProcessor = 1;

// The largest block the C library keeps in a thread's own cache.
inline constexpr std::size_t kThreadCachedBlock = 1024;

// The most heaps the allocator makes once tuned (for this machine).
int TunedHeapLimit();

// True when the allocator took the settings (false on a C library without
// them, or under a tool that replaces the allocator).
bool TuneAllocatorForWalking();

// calloc and realloc with the C library's meaning (a zeroed block; the
// contents kept up to the smaller size, a null block allocated, size 0 and
// large blocks as the C library does them), small blocks through malloc.
void *ThreadCachedCalloc(std::size_t count, std::size_t size) noexcept;
void *ThreadCachedRealloc(void *block, std::size_t size) noexcept;

}  // namespace skimbolt
