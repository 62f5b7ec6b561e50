/*
 * Starts a program with fork and execv, sends its standard output and error into fresh temporary
 * files (or a caller-given output file), and polls for its end until a deadline. It then reads
 * both files back and deletes them. An optional watcher callback runs on its own thread while the
 * child lives, and it is joined before any output is read. The exit code, the peak resident size
 * reported by wait4 and the captured texts are returned together in one TChildRun.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestFiles.h"

namespace skimbolt::testing {
namespace {

// Reads the file through ReadFileBytes, then deletes it so the temporary captures do not pile up
// across runs.
std::string ReadAndRemove(const std::string &path) {
  std::string text = ReadFileBytes(path);
  std::filesystem::remove(path);
  return text;
}

}  // namespace

TChildRun RunChild(const std::string &program, const std::vector<std::string> &arguments,
                   std::chrono::seconds limit, const TChildOptions &options) {
  std::string outPath = (std::filesystem::temp_directory_path() / "skimbolt-child-out-XXXXXX").string();
  std::string errPath = (std::filesystem::temp_directory_path() / "skimbolt-child-err-XXXXXX").string();
  // mkstemp replaces the XXXXXX in place, so the path strings act as mutable buffers and
  // afterwards hold the real names that are read back later.
  const int outFd = mkstemp(outPath.data());
  const int errFd = mkstemp(errPath.data());
  TChildRun run;
  // If either temporary file cannot be made, the default run is returned: ExitCode -1 and no child
  // started.
  if (outFd < 0 || errFd < 0) return run;

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  // These pointers point into argvText, which must stay alive and unchanged until execv.
  for (std::string &argument : argvText) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int stdoutFd = options.StdoutPath.empty() ? outFd : open(options.StdoutPath.c_str(), O_WRONLY);
    // If the given output file cannot be opened, output falls back to the temporary file.
    dup2(stdoutFd < 0 ? outFd : stdoutFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    for (const auto &[name, value] : options.Environment) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    // _exit skips the atexit handlers and stream flushing copied from the parent. The code 127
    // marks an exec that failed.
    _exit(127);
  }
  close(outFd);
  close(errFd);
  std::thread watcher;
  if (child > 0 && options.WhileRunning) watcher = std::thread(options.WhileRunning, child);
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool ended = false;
  // Polls with WNOHANG every 20 ms instead of blocking, so the deadline can be checked. A failed
  // fork (negative pid) skips the loop entirely.
  while (child > 0 && !ended) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) {
      ended = true;
    } else if (done < 0) {
      break;
    } else if (std::chrono::steady_clock::now() > deadline) {
      run.TimedOut = true;
      kill(child, SIGKILL);
      // Reaps the killed child so no zombie is left. ExitCode stays -1 because ended remains
      // false.
      wait4(child, &status, 0, &usage);
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (watcher.joinable()) watcher.join();
  if (ended && WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
  // ru_maxrss is reported in kilobytes on Linux.
  run.PeakRssKb = usage.ru_maxrss;
  run.Out = ReadAndRemove(outPath);
  run.Err = ReadAndRemove(errPath);
  return run;
}

}  // namespace skimbolt::testing
