#include "platform/DetachedProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace skimbolt {

namespace {

bool ReadAll(int fd, void *data, std::size_t size) {
  auto *bytes = static_cast<char *>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

void WriteError(int fd, int error) {
  while (write(fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
}

// Starts `name` with `arguments` detached; `fd` >= 0 runs the open file,
// otherwise the program at the path `name`.
int StartDetached(int fd, const std::string &name, const std::vector<std::string> &arguments) {
  // Everything exec needs is prepared before fork: the child only calls
  // async-signal-safe functions.
  std::vector<char *> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char *>(name.c_str()));
  for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);

  // The exec error comes back through a pipe closed by a successful exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return error;
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      WriteError(report[1], errno);
      _exit(127);
    }
    if (grandchild > 0) _exit(0);  // the grandchild is adopted by init
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      if (null > STDERR_FILENO) close(null);
    }
    if (fd >= 0) {
      // A script's interpreter opens the program through /dev/fd: the
      // descriptor must survive the exec.
      fcntl(fd, F_SETFD, 0);
      fexecve(fd, argv.data(), environ);
    } else {
      execv(name.c_str(), argv.data());
    }
    WriteError(report[1], errno);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  if (!ReadAll(report[0], &error, sizeof error)) error = 0;  // closed by exec: started
  close(report[0]);
  return error;
}

}  // namespace

int StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments) {
  return StartDetached(-1, program, arguments);
}

int StartDetachedProcessFromFile(int fd, const std::string &name, const std::vector<std::string> &arguments) {
  if (fd < 0) return EBADF;
  return StartDetached(fd, name, arguments);
}

}  // namespace skimbolt
