/*
 * Runs the four update steps as worker threads: the descriptor check with its optional signature,
 * the installer download, the restart countdown and the first-start setup. Each thread writes only
 * through Synchronize, into the TUpdateStepState it shares with the manager. It reports progress
 * up to 100 and then, after a one-second pause, 101 as its last value. The checker and the
 * downloader fetch through Fetch, using the client settings of UpdateClientSettings and one
 * deadline for the whole request. The downloader stores the installer as a new file in a private
 * folder, executable only when its digest matched.
 */
#include "update/UpdateThreads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "analysis/rules/RuleUpdate.h"
#include "catalog/MessageIds.h"
#include "platform/HttpClient.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/Sha256.h"
#include "platform/SignatureCheck.h"

namespace skimbolt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// GET `url`, the whole request ending by `end`; `onBytes` sees the bytes
// received and the length announced. Throws EHttpError (a request still
// running at `end` is a RequestTimeout), and for an answer that is not a
// success too.
std::string Fetch(const TUpdateSettings &settings, const std::string &url, std::string referer, std::uint64_t maxBytes,
                  SteadyClock::time_point end, const std::function<void(std::uint64_t, std::int64_t)> &onBytes = {}) {
  // The time left until end becomes the client's request time-out, capped at INT32_MAX ms. With 60
  // s shared, a descriptor that takes 45 s leaves 15 s for the signature.
  THttpClientSettings clientSettings = UpdateClientSettings(settings, std::move(referer), maxBytes);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
  // A deadline already passed fails like a timed-out request, without connecting.
  if (left <= 0) throw EHttpReadTimeout(THttpFailure::RequestTimeout);
  clientSettings.RequestTimeOutMs = static_cast<std::int32_t>(std::min<long long>(left, INT32_MAX));
  if (onBytes) clientSettings.OnProgress = onBytes;
  THttpClient client(std::move(clientSettings));
  THttpResponse response = client.Get(url);
  // Any status outside 200..299 throws as a transport failure, so only the body of a success is
  // returned.
  if (response.StatusCode < 200 || response.StatusCode >= 300)
    throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, "status " + std::to_string(response.StatusCode));
  return std::move(response.Body);
}

// Makes `folder` and the folders above it that are missing, each private to
// the user; 0, or the catalog text of the failure. A folder found there must
// be a folder of this user that no one else may write to.
int MakePrivateFolder(const std::string &folder) {
  // Walks each prefix that ends before a slash, then the whole folder: "/a/b/" tries "/a", "/a/b"
  // and "/a/b/".
  std::string path;
  std::size_t next = 0;
  while (next < folder.size()) {
    const std::size_t slash = folder.find('/', next + 1);
    path = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
    next = slash == std::string::npos ? folder.size() : slash;
    if (path.empty() || path == "/") continue;
    // Folders already there are accepted at this stage; the umask can only narrow mkdir's 0700.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return msg::UpdateFolderNotMade;
  }
  // Only the final folder is checked: it must be a folder owned by the effective user, with no
  // group or other write bit.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return msg::UpdateFolderNotMade;
  if (!S_ISDIR(info.st_mode)) return msg::UpdateFolderNotMade;
  if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return msg::UpdateFolderNotPrivate;
  return 0;
}

// Writes `data` into a new file at `path` (never through a link, never into
// a file already there) with `mode`; false on any failure, leaving no file.
bool WriteNewFile(const std::string &path, std::string_view data, mode_t mode) {
  // O_EXCL makes the open fail when anything already exists at path, and O_NOFOLLOW fails it when
  // the last component is a link.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // fchmod sets the exact mode on the open descriptor, because the umask narrows open's mode.
  bool ok = fchmod(fd, mode) == 0;  // the umask does not decide
  std::size_t done = 0;
  while (ok && done < data.size()) {
    const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
    // An interrupted write is retried. A zero or failed write ends the loop, so it cannot spin.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) ok = false;
    else done += static_cast<std::size_t>(wrote);
  }
  // fsync and close both run even after a failed write, so the descriptor is always closed; any
  // failure removes the partial file.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

}  // namespace

// "/x/" with code "abc" and ".run" gives "/x/Poldrake-update-abc.run"; the folder must already end
// with "/".
std::string InstallerPath(const std::string &folder, const std::string &code, const std::string &suffix) {
  return folder + std::string(kInstallerPrefix) + code + suffix;
}

// ---- Common ---------------------------------------------------------------------

TUpdateThread::TUpdateThread(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state)
    : TWorkerThread(dispatcher), state_(std::move(state)) {}

TUpdateThread::~TUpdateThread() = default;

void TUpdateThread::Report(int progress) {
  // Progress goes through Synchronize, so the shared state is written only on the main thread.
  Synchronize([this, progress] { state_->Progress = progress; });
}

// Sleeps in slices of at most 10 ms, so a stop request cuts a pause short within about 10 ms.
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

// Stops the thread and waits for it, so it never outlives the settings and state it reads.
TUpdateChecker::~TUpdateChecker() { StopAndWait(); }

void TUpdateChecker::Execute() {
  // Progress moves in fixed stages of 1, 33, 67, 99, 100 and 101 with short pauses, however long
  // the network takes.
  Report(1);
  const std::string &url = settings_.DescriptorUrl;
  Report(33);
  Pause(100);
  int errorId = 0;
  std::string errorDetail;
  std::string descriptor;
  // With no descriptor address nothing is fetched and no error is set, so Found stays empty.
  if (!url.empty()) {
    // The descriptor and its signature share one deadline.
    const auto end = SteadyClock::now() + settings_.DescriptorDeadline;
    try {
      // A refused address is thrown as a transport failure, so it is reported as unreachable.
      if (!IsAllowedUpdateUrl(url)) throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, "refused address");
      descriptor = Fetch(settings_, url, "~|CheckUpdate", kMaxDescriptorBytes, end);
      // The signature is asked for only when a public key is set. A non-zero result discards the
      // descriptor, as any error does.
      if (!settings_.PublicKey.empty()) errorId = CheckSignature(descriptor, end);
    } catch (const EHttpError &error) {
      // Only a rejected certificate keeps the client's detail; every other failure, HTTP or not,
      // becomes UpdateUnreachable.
      if (error.Failure() == THttpFailure::CertificateRejected) {
        errorId = msg::UpdateCertificateRefused;
        errorDetail = error.Detail();
      } else {
        errorId = msg::UpdateUnreachable;
      }
    } catch (const std::exception &) {
      errorId = msg::UpdateUnreachable;
    }
    if (errorId) descriptor.clear();
  }
  Report(67);
  Pause(150);
  std::optional<TUpdateRelease> found;
  // A newer release is looked for only in a descriptor that arrived and, when a key is set, passed
  // its signature check.
  if (!errorId && !descriptor.empty())
    found = FindNewerRelease(descriptor, kUpdateProductVersion, kUpdateReleaseCode, settings_.Language);
  Synchronize([this, errorId, &errorDetail, &found] {
    state_->ErrorId = errorId;
    state_->ErrorDetail = errorDetail;
    state_->Found = found;
  });
  Report(99);
  Pause(75);
  Report(100);
  Pause(1000);
  Report(101);
}

int TUpdateChecker::CheckSignature(const std::string &descriptor, std::chrono::steady_clock::time_point end) {
  std::string text;
  try {
    // The signature is fetched from the descriptor address plus ".sig", limited to
    // kMaxSignatureBytes, under the descriptor's deadline.
    text = Fetch(settings_, settings_.DescriptorUrl + std::string(kSignatureSuffix), "~|CheckUpdate", kMaxSignatureBytes,
                 end);
  } catch (const EHttpError &error) {
    // A server that cannot prove who it is, or that stops answering, is
    // reported as such; any other failure means there is no signature.
    if (error.Failure() == THttpFailure::CertificateRejected || error.Failure() == THttpFailure::RequestTimeout ||
        error.Kind() == THttpErrorKind::ConnectTimeout || error.Kind() == THttpErrorKind::Aborted)
      throw;
    return msg::UpdateNoSignature;
  }
  const auto signature = ReadSignatureText(text);
  // A text that is neither raw bytes nor digits is a bad signature, which is reported apart from a
  // signature that does not match the key.
  if (!signature) return msg::UpdateBadSignature;
  // Only Valid gives 0; any other check result reports the wrong-signature message.
  return CheckEd25519Signature(settings_.PublicKey, *signature, descriptor) == TSignatureCheck::Valid
             ? 0
             : msg::UpdateWrongSignature;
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
  bool verified = false;
  bool mismatch = false;
  bool written = false;
  const int folderError = MakePrivateFolder(settings_.InstallFolder);
  if (folderError == 0) {
    // Any earlier file at this path is removed first, because WriteNewFile refuses to write over
    // one.
    unlink(path.c_str());
    try {
      // The suffix is added to the release address as well, so ".run" and "_NR.run" fetch
      // different files.
      const std::string url = release_.Url + suffix_;
      if (!IsAllowedUpdateUrl(url)) throw EHttpError(THttpErrorKind::Other, THttpFailure::Transport, "refused address");
      int shown = 1;
      const std::string data = Fetch(
          settings_, url, "~|DownloadUpdate", settings_.MaxInstallerBytes,
          SteadyClock::now() + settings_.InstallerDeadline, [&](std::uint64_t received, std::int64_t expected) {
            // With no known length (zero or negative) no progress is shown. With a known length,
            // 512 of 2048 bytes gives 25, clamped to 1..100 and reported only when it changes.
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
      // A stop during the download returns before Synchronize, which leaves the state's download
      // fields as they were.
      if (Terminated()) return;
      // Only a file proven to be the one announced may ever be started (its
      // digest is checked again on the open file when it is started).
      if (!release_.Sha256.empty()) {
        // A digest that differs in any character, case included, blocks the write.
        verified = Sha256Hex(data) == release_.Sha256;
        mismatch = !verified;
      }
      if (!mismatch) written = WriteNewFile(path, data, verified ? 0700 : 0600);
    } catch (const std::exception &) {
    }
  }
  // DownloadFailed is set for a folder error, a fetch failure, a mismatch or a failed write.
  // Verified needs both a matching digest and a written file.
  Synchronize([this, written, verified, mismatch, folderError, &path] {
    state_->FolderErrorId = folderError;
    state_->DownloadFailed = !written;
    state_->DigestMismatch = mismatch;
    state_->Verified = verified && written;
    state_->InstallerPath = path;
  });
}

// ---- Countdown ------------------------------------------------------------------

TUpdateWaiter::TUpdateWaiter(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                             int seconds)
    : TUpdateThread(dispatcher, std::move(state)), seconds_(std::max(1, seconds)) {}

TUpdateWaiter::~TUpdateWaiter() { StopAndWait(); }

void TUpdateWaiter::Execute() {
  // stepMs is the seconds times 10, so 100 steps span the countdown. At 10 s each step is 100 ms,
  // and the remaining seconds drop every 10 steps, from 10 at the start to 0 at step 100.
  const int stepMs = seconds_ * 10;
  // Past 1000 ms a step makes 1000 / stepMs zero, so at least one step per second is used.
  const int stepsPerSecond = std::max(1, 1000 / stepMs);
  int remaining = seconds_;
  Synchronize([this, remaining] { state_->RemainingSeconds = remaining; });
  for (int step = 1; step <= 100 && !Terminated(); ++step) {
    Pause(stepMs);
    if (step % stepsPerSecond == 0 && remaining > 0) --remaining;
    // Progress and the remaining seconds are set together in one Synchronize, rather than through
    // Report.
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
  // Twenty steps of 5 with 75 ms pauses give about 1.5 s of progress; a stop cuts them short.
  for (int progress = 5; progress <= 100 && !Terminated(); progress += 5) {
    Report(progress);
    Pause(75);
  }
  // The rule-list migration runs through Synchronize, so it runs on the main thread.
  Synchronize([this] { RunRuleUpdateStep(rules_); });
  Report(100);
  Pause(1000);
  Report(101);
}

}  // namespace skimbolt
