/*
 * Runs the synthetic loopback web in a forked child and talks to it over two pipes of text lines.
 * The child builds one site per shape, sends a SITE line for each and then READY, and serves until
 * the parent closes its pipe. It then sends DONE with the GET and HEAD counts, or ERROR if
 * anything threw. The constructor collects the SITE lines; Stop closes the pipe, drains the
 * answers, reaps the child and fills the report.
 */
#include "ServedWeb.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "LoopbackWeb.h"

namespace skimbolt::bench {

namespace {

// A write can take fewer bytes than asked, so this loops until the whole line is out; it retries
// on EINTR and gives up silently on any other failure.
void WriteLine(int fd, const std::string &line) {
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Blocks until the parent closes its end (or goes away).
void WaitForEof(int fd) {
  char buffer[64];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

[[noreturn]] void ServeInChild(const std::vector<loopback::SyntheticShape> &shapes, int in, int out) {
  // With SIGPIPE ignored, a write after the parent stops reading fails with an error instead of
  // killing the child, and WriteLine just returns.
  std::signal(SIGPIPE, SIG_IGN);
  // The kernel sends SIGTERM to the child when its parent dies, so a crashed benchmark leaves no
  // server behind.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  int code = 0;
  try {
    loopback::LoopbackWeb web;
    for (const auto &shape : shapes) {
      auto &site = web.AddSite();
      const auto map = loopback::BuildSyntheticSite(site, shape);
      WriteLine(out, "SITE " + site.Url("/") + " " + std::to_string(map.pages.size()));
    }
    WriteLine(out, "READY");
    WaitForEof(in);
    web.Stop();
    std::size_t gets = 0;
    std::size_t heads = 0;
    for (std::size_t i = 0; i < web.SiteCount(); ++i) {
      for (const auto &request : web.Site(i).Requests()) {
        if (request.method == "GET") ++gets;
        if (request.method == "HEAD") ++heads;
      }
    }
    WriteLine(out, "DONE " + std::to_string(gets) + " " + std::to_string(heads));
  } catch (const std::exception &e) {
    WriteLine(out, std::string("ERROR ") + e.what());
    code = 1;
  }
  close(out);
  // _Exit skips atexit handlers and stdio flushing, which the child inherited from the parent's
  // process image.
  std::_Exit(code);
}

}  // namespace

TServedWeb::TServedWeb(const std::vector<loopback::SyntheticShape> &shapes) {
  int down[2];
  int up[2];
  if (pipe(down) != 0) throw std::runtime_error("pipe failed");
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    throw std::runtime_error("pipe failed");
  }
  // Flushing first leaves no buffered stdio output to be copied into the child.
  std::fflush(nullptr);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    close(down[1]);
    close(up[0]);
    ServeInChild(shapes, down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  toChild_ = down[1];
  fromChild_ = up[0];

  // The FILE reads a duplicate descriptor, so fclose closes only the copy and fromChild_ stays
  // open for Stop.
  FILE *answers = fdopen(dup(fromChild_), "r");
  if (!answers) throw std::runtime_error("fdopen failed");
  char line[4096];
  std::string error = "the serving process ended early";
  bool ready = false;
  while (std::fgets(line, sizeof line, answers)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text == "READY") {
      ready = true;
      break;
    }
    if (text.rfind("SITE ", 0) == 0) {
      const std::size_t space = text.find(' ', 5);
      TServedSite site;
      site.StartUrl = text.substr(5, space - 5);
      site.Pages = space == std::string::npos ? 0 : std::stoul(text.substr(space + 1));
      sites_.push_back(std::move(site));
    } else if (text.rfind("ERROR ", 0) == 0) {
      error = text.substr(6);
      break;
    }
  }
  std::fclose(answers);
  // End of input before READY keeps the default message. Stop reaps the child before the throw.
  if (!ready) {
    Stop();
    throw std::runtime_error("loopback web: " + error);
  }
}

TServedWeb::~TServedWeb() { Stop(); }

TServerReport TServedWeb::Stop() {
  // Later calls return the first report without touching the closed descriptors.
  if (stopped_) return report_;
  stopped_ = true;
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
  std::string done;
  char buffer[256];
  // The loop reads until end of input, which comes when the child closes its end and exits.
  for (;;) {
    const ssize_t n = read(fromChild_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done.append(buffer, static_cast<std::size_t>(n));
  }
  close(fromChild_);
  fromChild_ = -1;
  int status = 0;
  rusage usage{};
  // wait4 also returns the child's resource usage, and the CPU and memory figures below come from
  // it.
  while (wait4(child_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const std::size_t at = done.find("DONE ");
  if (at != std::string::npos) {
    unsigned long gets = 0;
    unsigned long heads = 0;
    // Ok is set only when a DONE line parses and the child exited with code 0. Otherwise the
    // counts stay 0 and Ok stays false.
    if (std::sscanf(done.c_str() + at, "DONE %lu %lu", &gets, &heads) == 2) {
      report_.Gets = gets;
      report_.Heads = heads;
      report_.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  report_.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  report_.PeakRssKb = usage.ru_maxrss;
  return report_;
}

}  // namespace skimbolt::bench
