#pragma once
// Facts about the running process and the machine's processors, and the
// scheduling settings of the calling thread.
//
// Processor masks are 32-bit: bit i stands for processor i. Processors 32 and
// above cannot be expressed; they are left out of every mask read here and
// of every mask applied (a thread given a mask runs only on processors 0..31
// of that mask).

#include <cstdint>
#include <optional>
#include <string_view>

namespace skimbolt {

struct TProcessorMasks {
  // Processors of the machine that are online.
  std::uint32_t System = 1;
  // Processors the process (its main thread) may run on.
  std::uint32_t Process = 1;
  // False when the system could not tell (or neither mask has a processor
  // below 32): both masks are then 1.
  bool Known = false;

  bool MoreThanOneProcessor() const noexcept { return System > 1; }
  bool SingleProcessor() const noexcept { return System == 1; }
  // Default processors for worker threads: every processor of the machine
  // but the first one when there are several, else the process's processors.
  std::uint32_t DefaultAffinityMask() const noexcept;
};

TProcessorMasks QueryProcessorMasks();

// Parses a processor list as the kernel writes it ("0-3,8,10-11", an optional
// trailing line break) into a mask; processors 32 and above are dropped.
// Empty or malformed text: no value.
std::optional<std::uint32_t> ParseProcessorList(std::string_view text);

// Resident memory of the process in bytes (from /proc/self/statm); -1 when
// it cannot be read.
std::int64_t ProcessResidentBytes();

// Number of processors online (all of them, also those above 31); at least 1.
int OnlineProcessorCount();

// Number of threads of this process, or -1 when it cannot be read.
int ProcessThreadCount();

// The calling thread's processors as a mask (0 when it cannot be read).
std::uint32_t CurrentThreadAffinityMask();
// Restricts the calling thread to the processors of `mask`. False (nothing
// changed) for 0 or a mask the system refuses.
bool SetCurrentThreadAffinityMask(std::uint32_t mask);
// Puts the calling thread in the idle scheduling class, or, where that is
// refused, at the lowest nice value. False when neither worked.
bool SetCurrentThreadIdlePriority();
// Puts the calling thread in the batch scheduling class: its usual share of
// the processors, but its wake-ups do not take the processor from the thread
// running (fewer switches for a thread that mostly waits on the network and
// then computes). False when refused (the thread keeps its class).
bool SetCurrentThreadBatchScheduling();

}  // namespace skimbolt
