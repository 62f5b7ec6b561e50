#pragma once
// Reading a whole file that the user named (a session, a list of addresses):
// only a regular file no larger than the caller's limit is read, so a device
// (/dev/zero), a named pipe or a folder is refused at once instead of filling
// memory or blocking the program. Hands up the kind of failure; the callers
// turn it into their words. Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace skimbolt {

enum class TBoundedReadOutcome : std::int32_t {
  Read = 0,
  CannotOpen = 1,  // missing, no permission...
  NotAFile = 2,    // a folder, a device, a pipe, a socket
  TooLarge = 3,    // larger than the limit (also when it grew past it while read)
  ReadError = 4,   // reading or closing failed
};

struct TBoundedReadResult {
  TBoundedReadOutcome Outcome = TBoundedReadOutcome::Read;
  int SystemError = 0;  // errno behind CannotOpen and ReadError
  bool Ok() const noexcept { return Outcome == TBoundedReadOutcome::Read; }
};

// The whole file as bytes when it is a regular file of at most `maxBytes`
// bytes; `bytes` is empty on failure. The file is opened without blocking, so
// a named pipe with no writer never holds the caller.
TBoundedReadResult ReadBoundedFile(const std::string &path, std::size_t maxBytes, std::string &bytes);

}  // namespace skimbolt
