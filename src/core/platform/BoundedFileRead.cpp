#include "platform/BoundedFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace skimbolt {
namespace {

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd &) = delete;
  TFd &operator=(const TFd &) = delete;
  int Get() const noexcept { return fd_; }
  // Closes now; false (errno set) when closing failed.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

TBoundedReadResult ReadBoundedFile(const std::string &path, std::size_t maxBytes, std::string &bytes) {
  bytes.clear();
  TBoundedReadResult result;
  const auto fail = [&result, &bytes](TBoundedReadOutcome outcome, int systemError = 0) {
    bytes.clear();
    bytes.shrink_to_fit();
    result.Outcome = outcome;
    result.SystemError = systemError;
    return result;
  };
  // O_NONBLOCK: opening a pipe that has no writer returns at once; the mode
  // test below then refuses it.
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return fail(TBoundedReadOutcome::CannotOpen, errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return fail(TBoundedReadOutcome::ReadError, errno);
  if (!S_ISREG(info.st_mode)) return fail(TBoundedReadOutcome::NotAFile);
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
    return fail(TBoundedReadOutcome::TooLarge);
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(TBoundedReadOutcome::ReadError, errno);
    }
    if (n == 0) break;
    // The file may grow while it is read: the limit holds for what is read too.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return fail(TBoundedReadOutcome::TooLarge);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (!fd.Close()) return fail(TBoundedReadOutcome::ReadError, errno);
  return result;
}

}  // namespace skimbolt
