#pragma once
// The four update threads. Each works alone and hands what it has to the
// main thread through synchronous calls: its progress (0..101, 101 meaning
// finished) and its results, written into a TUpdateStepState that only the
// main thread reads and writes. The owner (the update manager) keeps each
// thread until it has finished.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/WorkerThread.h"
#include "update/UpdateDescriptor.h"
#include "update/UpdateSettings.h"

namespace skimbolt {

class TRuleLists;

// Main thread only: written inside the threads' synchronous calls.
struct TUpdateStepState {
  int Progress = 0;
  int RemainingSeconds = 0;                // countdown
  int ErrorId = 0;                         // checker: the catalog text of why the check failed; 0 none
  std::string ErrorDetail;                 // checker: the figure that goes with it (the TLS library's reason)
  std::optional<TUpdateRelease> Found;     // checker
  bool DownloadFailed = false;             // downloader
  int FolderErrorId = 0;                   // downloader: the install folder could not be made or is not private
  bool DigestMismatch = false;             // downloader: the file was not the one announced
  bool Verified = false;                   // downloader: the file's digest is the announced one
  std::string InstallerPath;               // downloader
};

class TUpdateThread : public TWorkerThread {
 public:
  TUpdateThread(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state);
  ~TUpdateThread() override;

 protected:
  void Report(int progress);
  // Sleeps, waking early on a terminate request.
  void Pause(int ms);
  const std::shared_ptr<TUpdateStepState> state_;
};

// Fetches the descriptor (and with a public key, its detached signature,
// which must prove it) and looks for a newer release.
class TUpdateChecker final : public TUpdateThread {
 public:
  TUpdateChecker(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                 TUpdateSettings settings);
  ~TUpdateChecker() override;

 protected:
  void Execute() override;

 private:
  // 0 when the descriptor's signature is proven; the catalog text otherwise.
  // Throws EHttpError when the server cannot prove who it is or the time is up.
  int CheckSignature(const std::string &descriptor, std::chrono::steady_clock::time_point end);
  const TUpdateSettings settings_;
};

// Downloads the installer of `release` with `suffix` and writes it as a new
// file into the install folder (made private to the user when missing),
// executable by its owner when its digest is the one announced.
class TUpdateDownloader final : public TUpdateThread {
 public:
  TUpdateDownloader(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state,
                    TUpdateSettings settings, TUpdateRelease release, std::string suffix);
  ~TUpdateDownloader() override;

 protected:
  void Execute() override;

 private:
  void Download();
  const TUpdateSettings settings_;
  const TUpdateRelease release_;
  const std::string suffix_;
};

// Counts `seconds` down in a hundred steps.
class TUpdateWaiter final : public TUpdateThread {
 public:
  TUpdateWaiter(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state, int seconds);
  ~TUpdateWaiter() override;

 protected:
  void Execute() override;

 private:
  const int seconds_;
};

// The first start of a new version: progress, then the rule-list migration
// (run on the main thread, where the rule lists live).
class TUpdateUpdater final : public TUpdateThread {
 public:
  TUpdateUpdater(const TMainThreadDispatcher &dispatcher, std::shared_ptr<TUpdateStepState> state, TRuleLists &rules);
  ~TUpdateUpdater() override;

 protected:
  void Execute() override;

 private:
  TRuleLists &rules_;  // main-thread object: reached only inside Synchronize
};

// The installer's path for a release and a suffix.
std::string InstallerPath(const std::string &folder, const std::string &code, const std::string &suffix);

}  // namespace skimbolt
