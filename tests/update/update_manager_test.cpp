#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackWeb.h"
#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "platform/HeadlessEventLoop.h"
#include "platform/Sha256.h"
#include "update/UpdateManager.h"
#include "update/UpdateThreads.h"

using namespace skimbolt;
using namespace std::chrono_literals;
using loopback::LoopbackPage;

namespace {

const char *DialogName(TUpdateDialog dialog) {
  static const char *kNames[] = {"Verify", "Offer",   "Download", "Wait",     "Aborted",
                                 "Setup",  "Success", "Error",    "NoUpdate", "NotStarted"};
  return kNames[static_cast<int>(dialog)];
}

// Answers every dialog as a script says and records what it was shown.
class ScriptedUi final : public IUpdateUi {
 public:
  explicit ScriptedUi(THeadlessEventLoop &loop) : loop_(loop) {}

  void SetCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }
  bool RunProgress(TUpdateDialog dialog, const std::function<int()> &progress, bool cancellable,
                   const std::function<int()> &footer) override {
    shown.push_back(DialogName(dialog));
    bool cancelled = false;
    const auto cancel = cancelAt.find(dialog);
    loop_.RunUntil(
        [&] {
          if (footer) {
            const int seconds = footer();
            if (footers.empty() || footers.back() != seconds) footers.push_back(seconds);
          }
          if (cancellable && cancel != cancelAt.end() && progress() >= cancel->second) cancelled = true;
          return cancelled || progress() > 100;
        },
        120s);
    return !cancelled && progress() > 100;
  }
  void WaitInStatusBar(const std::function<int()> &progress) override {
    shown.push_back("StatusBar");
    loop_.RunUntil([&] { return progress() > 100; }, 120s);
  }
  int AskDownload(const TUpdateRelease &release, bool installAllowed, int reasonId) override {
    shown.push_back("Offer");
    offered = release;
    offerInstallAllowed = installAllowed;
    offerReason = reasonId;
    return choice;
  }
  void ShowMessage(TUpdateDialog dialog, int messageId, const std::vector<std::string> &arguments) override {
    shown.push_back(std::string(DialogName(dialog)) + (messageId ? ":" + std::to_string(messageId) : ""));
    messageArguments = arguments;
  }
  void ShowVersionHistory() override { shown.push_back("History"); }
  void CloseMainWindow() override { shown.push_back("Close"); }

  std::vector<std::string> shown;
  std::map<TUpdateDialog, int> cancelAt;  // cancel a progress dialog once its progress reaches the value
  int choice = kUpdateChoiceInstall;
  bool commandsEnabled = true;
  std::optional<TUpdateRelease> offered;
  bool offerInstallAllowed = false;
  int offerReason = -1;
  std::vector<int> footers;
  std::vector<std::string> messageArguments;

 private:
  THeadlessEventLoop &loop_;
};

class UpdateManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(kEnglish);
    std::string pattern = (std::filesystem::temp_directory_path() / "skimbolt-update-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    options_ = TOptions::CreateDefaults();
    options_->SetParameter("AutoUpdateRT", std::int32_t{5});
    BuildDefaultRuleLists(rules_);
    site_ = &web_.AddSite();
    options_->SetParameter("UpdateDescriptorURL", site_->Url("/Skimbolt.xml"));
    manager_ = std::make_unique<TUpdateManager>(*options_, rules_, loop_, ui_, folder_ + "install");
  }
  void TearDown() override {
    manager_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A test installer: writes each argument on a line of its own to `record`.
  std::string Installer() const {
    return "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + folder_ + "record.txt'\n";
  }
  // Serves a descriptor offering R004 whose installer (for both suffixes) is `body`.
  void Offer(const std::string &body, const std::string &digest, const std::string &parameters = "--mode \"a b\" -q") {
    const std::string digestElement = digest.empty() ? "" : "<sha256>" + digest + "</sha256>";
    site_->SetPage("/Skimbolt.xml",
                   LoopbackPage::Typed("text/xml", "<software name=\"Skimbolt 1.2\"><release><id>R004</id><url>" +
                                                       site_->Url("/setup") + "</url><param>" + parameters +
                                                       "</param>" + digestElement +
                                                       "<name><gb>Skimbolt 1.3</gb><fr>Skimbolt 1,3</fr></name>"
                                                       "</release></software>"));
    site_->SetPage("/setup.run", LoopbackPage::Typed("application/octet-stream", body));
    site_->SetPage("/setup_NR.run", LoopbackPage::Typed("application/octet-stream", body));
  }
  // The installer's recorded arguments, once it has run (none after `wait`).
  std::optional<std::vector<std::string>> Recorded(std::chrono::milliseconds wait = 10s) const {
    const auto end = std::chrono::steady_clock::now() + wait;
    const std::string path = folder_ + "record.txt";
    do {
      std::ifstream in(path);
      if (in) {
        std::this_thread::sleep_for(50ms);  // let it finish writing
        std::ifstream again(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(again, line);) lines.push_back(line);
        return lines;
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }
  std::string InstallFolder() const { return folder_ + "install/"; }

  std::string folder_;
  loopback::LoopbackWeb web_;
  loopback::LoopbackSite *site_ = nullptr;
  THeadlessEventLoop loop_;
  std::unique_ptr<TOptions> options_;
  TRuleLists rules_;
  ScriptedUi ui_{loop_};
  std::unique_ptr<TUpdateManager> manager_;
};

using Shown = std::vector<std::string>;

}  // namespace

TEST_F(UpdateManagerTest, NoServerOrNoNewerReleaseFindsNothing) {
  options_->SetParameter("UpdateDescriptorURL", std::string());
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "NoUpdate"}));
  EXPECT_TRUE(ui_.commandsEnabled);

  options_->SetParameter("UpdateDescriptorURL", site_->Url("/Skimbolt.xml"));
  site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", "<software name=\"Skimbolt 1.2\"><release><id>R002"
                                                                  "</id><url>u</url><name><gb>x</gb></name></release>"
                                                                  "</software>"));
  ui_.shown.clear();
  manager_->CheckForUpdates(false);  // silent: nothing is shown
  EXPECT_EQ(ui_.shown, (Shown{"StatusBar"}));
  EXPECT_EQ(site_->GetCount("/Skimbolt.xml"), 1u);
}

TEST_F(UpdateManagerTest, UnreachableOrOversizedDescriptorIsAnError) {
  for (const bool oversized : {false, true}) {
    SCOPED_TRACE(oversized);
    if (oversized) {
      site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", std::string(kMaxDescriptorBytes + 1, 'x')));
    } else {
      options_->SetParameter("UpdateDescriptorURL", std::string("http://127.0.0.1:9/Skimbolt.xml"));
    }
    ui_.shown.clear();
    manager_->CheckForUpdates(false);  // the silent check shows the error too
    EXPECT_EQ(ui_.shown, (Shown{"StatusBar", "Error:601"}));
    EXPECT_TRUE(ui_.commandsEnabled);
  }
}

TEST_F(UpdateManagerTest, VerifiedInstallerStartsAfterTheCountdownWithSeparateArguments) {
  const std::string body = Installer();
  Offer(body, Sha256Hex(body));
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Close"}));
  ASSERT_TRUE(ui_.offered);
  EXPECT_EQ(ui_.offered->DisplayName, "Skimbolt 1.3");
  EXPECT_TRUE(ui_.offerInstallAllowed);
  EXPECT_TRUE(manager_->Downloaded());
  EXPECT_TRUE(manager_->RestartRequested());
  const std::string path = InstallFolder() + "Poldrake-update-R004.run";
  EXPECT_EQ(manager_->InstallerPathOfDownload(), path);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(Recorded(0ms)) << "started before the close";

  ui_.shown.clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(manager_->QueryClose());
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(ui_.shown, (Shown{"Wait"}));
  EXPECT_EQ(ui_.footers, (std::vector<int>{5, 4, 3, 2, 1, 0}));
  EXPECT_GE(seconds, 5.5);
  const auto recorded = Recorded();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(*recorded, (std::vector<std::string>{"--mode", "a b", "-q"}));
}

TEST_F(UpdateManagerTest, CancelledCountdownRefusesTheCloseAndStartsNothing) {
  const std::string body = Installer();
  Offer(body, Sha256Hex(body));
  manager_->CheckForUpdates(true);
  ASSERT_TRUE(manager_->Downloaded());
  ui_.cancelAt[TUpdateDialog::Wait] = 30;
  ui_.shown.clear();
  EXPECT_FALSE(manager_->QueryClose());
  EXPECT_EQ(ui_.shown, (Shown{"Wait", "Aborted"}));
  EXPECT_FALSE(manager_->Downloaded());
  EXPECT_FALSE(manager_->RestartRequested());
  manager_->InstallAtExit();
  EXPECT_TRUE(manager_->QueryClose());
  EXPECT_FALSE(Recorded(1s));
}

TEST_F(UpdateManagerTest, DownloadOnlyInstallsAtExit) {
  const std::string body = Installer();
  Offer(body, Sha256Hex(body), "'one arg'");
  ui_.choice = kUpdateChoiceDownloadOnly;
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download"}));
  EXPECT_TRUE(manager_->Downloaded());
  EXPECT_FALSE(manager_->RestartRequested());
  EXPECT_EQ(manager_->InstallerPathOfDownload(), InstallFolder() + "Poldrake-update-R004_NR.run");
  EXPECT_TRUE(manager_->QueryClose());  // no countdown without a restart request
  EXPECT_FALSE(Recorded(0ms));
  manager_->InstallAtExit();
  const auto recorded = Recorded();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(*recorded, (std::vector<std::string>{"one arg"}));
}

TEST_F(UpdateManagerTest, AWrongOrMissingDigestIsNeverStarted) {
  const std::string body = Installer();
  {
    SCOPED_TRACE("wrong digest");
    Offer(body, Sha256Hex("something else"));
    manager_->CheckForUpdates(true);
    EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "NotStarted:8801"}));
    EXPECT_FALSE(manager_->Downloaded());
    EXPECT_FALSE(std::filesystem::exists(InstallFolder() + "Poldrake-update-R004.run"));
  }
  {
    SCOPED_TRACE("no digest: install is not offered, a download is kept but not started");
    Offer(body, "");
    ui_.shown.clear();
    ui_.choice = kUpdateChoiceInstall;  // refused: install is not allowed
    manager_->CheckForUpdates(true);
    EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer"}));
    EXPECT_FALSE(ui_.offerInstallAllowed);
    EXPECT_EQ(ui_.offerReason, 8800);

    ui_.shown.clear();
    ui_.choice = kUpdateChoiceDownloadOnly;
    manager_->CheckForUpdates(true);
    EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "NotStarted:8804"}));
    const std::string path = InstallFolder() + "Poldrake-update-R004_NR.run";
    EXPECT_EQ(ui_.messageArguments, (std::vector<std::string>{path}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u) << "never executable";
    EXPECT_FALSE(manager_->Downloaded());
    manager_->InstallAtExit();
    EXPECT_TRUE(manager_->QueryClose());
  }
  EXPECT_FALSE(Recorded(1s));
}

TEST_F(UpdateManagerTest, FailedOrOversizedDownloadIsAnError) {
  const std::string body = Installer();
  Offer(body, Sha256Hex(body));
  site_->SetPage("/setup.run", LoopbackPage::Status(404));
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Error:602"}));
  EXPECT_FALSE(manager_->Downloaded());

  const std::string big(2 * 1024 * 1024, 'x');
  Offer(big, Sha256Hex(big));
  options_->SetParameter("UpdateMaxSizeMB", std::int32_t{1});
  ui_.shown.clear();
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Error:602"}));
  EXPECT_FALSE(std::filesystem::exists(InstallFolder() + "Poldrake-update-R004.run"));
}

TEST_F(UpdateManagerTest, PlainHttpDownloadsOnlyFromLoopback) {
  site_->SetPage("/Skimbolt.xml",
                 LoopbackPage::Typed("text/xml", "<software name=\"Skimbolt 1.2\"><release><id>R004</id>"
                                                 "<url>http://updates.example.com/setup</url><sha256>" +
                                                     std::string(64, 'a') +
                                                     "</sha256><name><gb>x</gb></name></release></software>"));
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Error:602"}));
}

TEST_F(UpdateManagerTest, CancellingTheCheckEndsIt) {
  site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", ""));
  ui_.cancelAt[TUpdateDialog::Verify] = 33;
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify"}));
  EXPECT_TRUE(ui_.commandsEnabled);
}

TEST_F(UpdateManagerTest, VeryFirstStartShowsNothingAndAnUpdateRunsTheSetupStepOnce) {
  options_->SetParameter("UpdateDescriptorURL", std::string());
  // A new user: nothing was installed before, nothing to set up or to tell.
  ASSERT_EQ(options_->GetString("Version"), "first launch");
  manager_->RunStartupChecks();
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_EQ(options_->GetString("Version"), CurrentVersionText());

  // The first start after an update. The generic scripted-link rules are
  // missing, as in lists stored by an older version.
  options_->SetParameter("Version", std::string("Skimbolt 1.1.9.2"));
  rules_.RedirectFinder.Clear();
  manager_->RunStartupChecks();
  EXPECT_EQ(ui_.shown, (Shown{"Setup", "Success", "History"}));
  EXPECT_EQ(ui_.messageArguments, (std::vector<std::string>{CurrentVersionText()}));
  EXPECT_EQ(options_->GetString("Version"), CurrentVersionText());
  EXPECT_GT(rules_.RedirectFinder.RowCount(), 0u);

  ui_.shown.clear();
  manager_->RunStartupChecks();  // same version: the silent check
  EXPECT_EQ(ui_.shown, (Shown{"StatusBar"}));
  options_->SetParameter("AutoUpdate", false);
  ui_.shown.clear();
  manager_->RunStartupChecks();
  EXPECT_TRUE(ui_.shown.empty());
}
