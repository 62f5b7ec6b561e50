/*
 * Reads facts about the machine and the process from sysfs, procfs and sysconf, and changes the
 * calling thread's affinity and scheduling class. QueryProcessorMasks first parses the kernel's
 * online-processor list, falling back to the online count. It then reads the process affinity. It
 * fills the masks only when both give a processor below 32; otherwise the struct keeps its
 * defaults of 1 and Known false.
 */
#include "platform/ProcessInfo.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace skimbolt {

namespace {

// The width of every mask here: processors from 32 up are dropped whenever a set is turned into a
// mask.
constexpr int kMaskBits = 32;

std::uint32_t MaskFromCpuSet(const cpu_set_t &set) {
  std::uint32_t mask = 0;
  // Also stops at CPU_SETSIZE, so CPU_ISSET never reads past the set.
  for (int cpu = 0; cpu < kMaskBits && cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= std::uint32_t{1} << cpu;
  return mask;
}

std::optional<std::string> ReadSmallFile(const char *path) {
  std::FILE *file = std::fopen(path, "re");
  if (!file) return std::nullopt;
  std::string text;
  // The whole file is read in 512-byte pieces; a read error discards the text instead of returning
  // part of it.
  char buffer[512];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

// Reads a decimal number at `pos`; advances past it.
std::optional<long> ReadNumber(std::string_view text, std::size_t &pos) {
  std::size_t start = pos;
  long value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    // Gives up once the value passes a million, before multiplying, so a long run of digits cannot
    // overflow long.
    if (value > 1000000) return std::nullopt;
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  // No digit at pos, as in ",3" or "a", makes the list malformed.
  if (pos == start) return std::nullopt;
  return value;
}

}  // namespace

std::uint32_t TProcessorMasks::DefaultAffinityMask() const noexcept {
  // Several processors: leave the first one (the lowest set bit) to the
  // user interface. On a mask that holds processor 0 this is the mask minus 1.
  if (System > 1) return System & (System - 1);
  return Process;
}

std::optional<std::uint32_t> ParseProcessorList(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t mask = 0;
  std::size_t pos = 0;
  for (;;) {
    auto first = ReadNumber(text, pos);
    if (!first) return std::nullopt;
    long last = *first;
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      auto end = ReadNumber(text, pos);
      // A reversed range such as "5-3" is malformed.
      if (!end || *end < *first) return std::nullopt;
      last = *end;
    }
    // For "0-3,8" the range sets bits 0 to 3 and then bit 8 is set, giving 0x10F. "30-40" sets
    // only bits 30 and 31.
    for (long cpu = *first; cpu <= last && cpu < kMaskBits; ++cpu) mask |= std::uint32_t{1} << cpu;
    if (pos == text.size()) break;
    if (text[pos] != ',') return std::nullopt;
    ++pos;
  }
  return mask;
}

TProcessorMasks QueryProcessorMasks() {
  TProcessorMasks masks;
  std::optional<std::uint32_t> system;
  if (auto online = ReadSmallFile("/sys/devices/system/cpu/online")) system = ParseProcessorList(*online);
  if (!system) {
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    // At 32 or more, shifting by count would be undefined, so every bit is set. A count of 4 gives
    // 0xF.
    if (count >= kMaskBits) {
      system = 0xFFFFFFFFu;
    } else if (count > 0) {
      system = (std::uint32_t{1} << count) - 1;
    }
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  // The process's mask is that of its main thread, whose id is the process id.
  if (!system || *system == 0 || sched_getaffinity(getpid(), sizeof set, &set) != 0) return masks;
  std::uint32_t process = MaskFromCpuSet(set);
  // A process allowed only processors 32 and above yields an empty mask, which is treated as
  // unknown.
  if (process == 0) return masks;
  masks.System = *system;
  masks.Process = process;
  masks.Known = true;
  return masks;
}

int OnlineProcessorCount() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  // Counts every online processor, unlike the masks; a failed query (-1) becomes 1.
  return count > 0 ? static_cast<int>(count) : 1;
}

std::int64_t ProcessResidentBytes() {
  // statm gives sizes in pages; the second field is the resident page count, multiplied by the
  // page size below.
  std::FILE *file = std::fopen("/proc/self/statm", "r");
  if (!file) return -1;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(file, "%llu %llu", &size, &resident);
  std::fclose(file);
  const long page = sysconf(_SC_PAGESIZE);
  // Also -1 when either field is missing or the page size is unknown.
  if (read != 2 || page <= 0) return -1;
  return static_cast<std::int64_t>(resident) * page;
}

int ProcessThreadCount() {
  DIR *dir = opendir("/proc/self/task");
  if (!dir) return -1;
  int count = 0;
  while (const dirent *entry = readdir(dir)) {
    // Every task is a directory named by its thread id; skip "." and "..".
    if (std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) ++count;
  }
  closedir(dir);
  // A count of zero is reported like an unreadable directory.
  return count > 0 ? count : -1;
}

std::uint32_t CurrentThreadAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // 0 marks failure, since no mask read from a valid set can be empty.
  if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return 0;
  return MaskFromCpuSet(set);
}

bool SetCurrentThreadAffinityMask(std::uint32_t mask) {
  // An empty mask would leave the thread no processor, so it is refused before the system is
  // asked.
  if (mask == 0) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < kMaskBits; ++cpu)
    if (mask & (std::uint32_t{1} << cpu)) CPU_SET(cpu, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

bool SetCurrentThreadBatchScheduling() {
  sched_param param{};
  // The batch and idle classes take only priority 0.
  param.sched_priority = 0;
  return pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
}

bool SetCurrentThreadIdlePriority() {
  sched_param param{};
  param.sched_priority = 0;
  if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) return true;
  // The nice value of one thread: its thread id stands for the process id.
  auto tid = static_cast<id_t>(syscall(SYS_gettid));
  // 19 is the highest nice value, that is, the lowest priority.
  return setpriority(PRIO_PROCESS, tid, 19) == 0;
}

}  // namespace skimbolt
