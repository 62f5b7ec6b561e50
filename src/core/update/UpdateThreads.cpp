#include "update/UpdateThreads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "analysis/rules/RuleUpdate.h"
#include "platform/FileReplace.h"
#include "platform/HttpClient.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/Sha256.h"

namespace skimbolt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// GET `url` within `deadline`; `onBytes` sees the bytes received and the
// length announced. Throws EHttpError (a deadline passed is an abort).
std::string Fetch(const TUpdateSettings &settings, const std::string &url, std::string referer, std::uint64_t maxBytes,
                  std::chrono::milliseconds deadline,
                  const std::function<void(std::uint64_t, std::int64_t)> &onBytes = {}) {
  THttpClientSettings clientSettings = UpdateClientSettings(settings, std::move(referer), maxBytes);
  THttpClient *self = nullptr;
  const auto end = SteadyClock::now() + deadline;
  clientSettings.OnProgress = [&](std::uint64_t received, std::int64_t expected) {
    if (SteadyClock::now() > end && self) self->Abort();
    if (onBytes) onBytes(received, expected);
  };
  THttpClient client(std::move(clientSettings));
  self = &client;
  THttpResponse response = client.Get(url);
  if (response.StatusCode < 200 || response.StatusCode >= 300)
    throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, "status " + std::to_string(response.StatusCode));
  return std::move(response.Body);
}

bool FileExists(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string InstallerPath(const std::string &folder, const std::string &code, const std::string &suffix) {
  return folder + std::string(kInstallerPrefix) + code + suffix;
}

// ---- Common ---------------------------------------------------------------------

TUpdateThread::TUpdateThread(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state)
    : TWorkerThread(dispatcher), state_(std::move(state)) {}

TUpdateThread::~TUpdateThread() = default;

void TUpdateThread::Report(int progress) {
  Synchronize([this, progress] { state_->Progress = progress; });
}

void TUpdateThread::Pause(int ms) {
  const auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
  while (!Terminated() && SteadyClock::now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
  }
}

// ---- Checker --------------------------------------------------------------------

TUpdateChecker::TUpdateChecker(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                               TUpdateSettings settings)
    : TUpdateThread(dispatcher, std::move(state)), settings_(std::move(settings)) {}

TUpdateChecker::~TUpdateChecker() { StopAndWait(); }

void TUpdateChecker::Execute() {
  Report(1);
  const std::string &url = settings_.DescriptorUrl;
  Report(33);
  Pause(100);
  bool error = false;
  std::string descriptor;
  if (!url.empty()) {
    try {
      if (!IsAllowedUpdateUrl(url)) throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, "refused address");
      descriptor = Fetch(settings_, url, "~|CheckUpdate", kMaxDescriptorBytes, settings_.DescriptorDeadline);
    } catch (const std::exception &) {
      error = true;
    }
  }
  Report(67);
  Pause(150);
  std::optional<TUpdateRelease> found;
  if (!error && !descriptor.empty())
    found = FindNewerRelease(descriptor, kUpdateProductVersion, kUpdateReleaseCode, settings_.Language);
  Synchronize([this, error, &found] {
    state_->Error = error;
    state_->Found = found;
  });
  Report(99);
  Pause(75);
  Report(100);
  Pause(1000);
  Report(101);
}

// ---- Downloader -----------------------------------------------------------------

TUpdateDownloader::TUpdateDownloader(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                                     TUpdateSettings settings, TUpdateRelease release, std::string suffix)
    : TUpdateThread(dispatcher, std::move(state)),
      settings_(std::move(settings)),
      release_(std::move(release)),
      suffix_(std::move(suffix)) {}

TUpdateDownloader::~TUpdateDownloader() { StopAndWait(); }

void TUpdateDownloader::Execute() {
  Report(1);
  Download();
  Report(100);
  Pause(1000);
  Report(101);
}

void TUpdateDownloader::Download() {
  const std::string path = InstallerPath(settings_.InstallFolder, release_.Code, suffix_);
  unlink(path.c_str());
  bool verified = false;
  bool mismatch = false;
  try {
    const std::string url = release_.Url + suffix_;
    if (!IsAllowedUpdateUrl(url)) throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, "refused address");
    int shown = 1;
    const std::string data =
        Fetch(settings_, url, "~|DownloadUpdate", settings_.MaxInstallerBytes, settings_.InstallerDeadline,
              [&](std::uint64_t received, std::int64_t expected) {
                if (expected <= 0) return;
                const int progress = std::clamp(
                    static_cast<int>(std::lround(static_cast<double>(received) * 100.0 / static_cast<double>(expected))),
                    1, 100);
                if (progress != shown) {
                  shown = progress;
                  Report(progress);
                }
              });
    Report(100);
    if (Terminated()) return;
    // Only a file proven to be the one announced may ever be started.
    if (!release_.Sha256.empty()) {
      verified = Sha256Hex(data) == release_.Sha256;
      mismatch = !verified;
    }
    if (!mismatch) {
      mkdir(settings_.InstallFolder.c_str(), 0700);
      ReplaceFileContents(path, data, verified ? 0700u : 0600u);
    }
  } catch (const std::exception &) {
  }
  const bool failed = !FileExists(path);
  Synchronize([this, failed, verified, mismatch, &path] {
    state_->DownloadFailed = failed;
    state_->DigestMismatch = mismatch;
    state_->Verified = verified && !failed;
    state_->InstallerPath = path;
  });
}

// ---- Countdown ------------------------------------------------------------------

TUpdateWaiter::TUpdateWaiter(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                             int seconds)
    : TUpdateThread(dispatcher, std::move(state)), seconds_(std::max(1, seconds)) {}

TUpdateWaiter::~TUpdateWaiter() { StopAndWait(); }

void TUpdateWaiter::Execute() {
  const int stepMs = seconds_ * 10;
  const int stepsPerSecond = std::max(1, 1000 / stepMs);
  int remaining = seconds_;
  Synchronize([this, remaining] { state_->RemainingSeconds = remaining; });
  for (int step = 1; step <= 100 && !Terminated(); ++step) {
    Pause(stepMs);
    if (step % stepsPerSecond == 0 && remaining > 0) --remaining;
    Synchronize([this, step, remaining] {
      state_->Progress = step;
      state_->RemainingSeconds = remaining;
    });
  }
  Report(100);
  Pause(1000);
  Report(101);
}

// ---- First start of a new version -----------------------------------------------

TUpdateUpdater::TUpdateUpdater(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                               TRuleLists &rules)
    : TUpdateThread(dispatcher, std::move(state)), rules_(rules) {}

TUpdateUpdater::~TUpdateUpdater() { StopAndWait(); }

void TUpdateUpdater::Execute() {
  for (int progress = 5; progress <= 100 && !Terminated(); progress += 5) {
    Report(progress);
    Pause(75);
  }
  Synchronize([this] { RunRuleUpdateStep(rules_); });
  Report(100);
  Pause(1000);
  Report(101);
}

}  // namespace skimbolt
