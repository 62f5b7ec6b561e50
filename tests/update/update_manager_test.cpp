/*
 * Drives TUpdateManager end to end against loopback web sites, a headless event loop and a
 * scripted UI. Checks, downloads, digests, signatures, certificates, deadlines and installer
 * starts are observed through the dialogs shown and what an installer script recorded. Each test
 * gets a fresh temporary folder and default options with a 5-second restart countdown. The
 * descriptor address points at its own loopback site, and the manager installs into the temporary
 * folder. Offer publishes a descriptor offering R004 plus the installer under both file names, and
 * Recorded polls for the file the test installer writes. Dialog sequences are asserted as lists of
 * names, with any message id after a colon.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>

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

// Indexes by the enum's value, so this order must match the order of TUpdateDialog's enumerators,
// or the names asserted in every test shift.
const char *DialogName(TUpdateDialog dialog) {
  static const char *kNames[] = {"Verify",  "Offer", "Download", "Wait",       "Aborted", "Setup",
                                 "Success", "Error", "NoUpdate", "NotStarted", "NoServer"};
  return kNames[static_cast<int>(dialog)];
}

// Answers every dialog as a script says and records what it was shown.
class ScriptedUi final : public IUpdateUi {
 public:
  // The loop is the manager's too, so pumping it here lets the manager's asynchronous work run
  // while a dialog is "open".
  explicit ScriptedUi(THeadlessEventLoop &loop) : loop_(loop) {}

  // Kept so tests can check that commands are enabled again once a check ends, however it ended.
  void SetCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }
  // Pumps the shared loop until progress passes 100 (done) or the script cancels, for at most 120
  // s. It returns true only when the work finished without a cancel.
  bool RunProgress(TUpdateDialog dialog, const std::function<int()> &progress, bool cancellable,
                   const std::function<int()> &footer) override {
    shown.push_back(DialogName(dialog));
    bool cancelled = false;
    const auto cancel = cancelAt.find(dialog);
    loop_.RunUntil(
        [&] {
          if (footer) {
            const int seconds = footer();
            // Records a footer value only when it changes, so a countdown polled many times a
            // second yields one entry per second, such as 5, 4, 3, 2, 1, 0.
            if (footers.empty() || footers.back() != seconds) footers.push_back(seconds);
          }
          // A cancel fires only for a cancellable dialog that has a cancelAt entry, once progress
          // reaches it. For example, cancelAt[Wait] = 30 stops the countdown at 30.
          if (cancellable && cancel != cancelAt.end() && progress() >= cancel->second) cancelled = true;
          return cancelled || progress() > 100;
        },
        120s);
    return !cancelled && progress() > 100;
  }
  // The silent check's path has no dialog to cancel. It records "StatusBar" and pumps the loop
  // until the work passes 100.
  void WaitInStatusBar(const std::function<int()> &progress) override {
    shown.push_back("StatusBar");
    loop_.RunUntil([&] { return progress() > 100; }, 120s);
  }
  // Records what was offered, whether installing was allowed and the reason id given, then answers
  // with the scripted choice.
  int AskDownload(const TUpdateRelease &release, bool installAllowed, int reasonId) override {
    shown.push_back("Offer");
    offered = release;
    offerInstallAllowed = installAllowed;
    offerReason = reasonId;
    return choice;
  }
  void ShowMessage(TUpdateDialog dialog, int messageId, const std::vector<std::string> &arguments) override {
    // A message id of 0 records the bare dialog name, as with "Success". Otherwise it records, for
    // example, "Error:601".
    shown.push_back(std::string(DialogName(dialog)) + (messageId ? ":" + std::to_string(messageId) : ""));
    // Each message replaces the previous arguments, so only the last message's arguments can be
    // checked.
    messageArguments = arguments;
  }
  void ShowVersionHistory() override { shown.push_back("History"); }
  void CloseMainWindow() override { shown.push_back("Close"); }

  std::vector<std::string> shown;
  std::map<TUpdateDialog, int> cancelAt;  // cancel a progress dialog once its progress reaches the value
  // By default the offer is answered with "install".
  int choice = kUpdateChoiceInstall;
  bool commandsEnabled = true;
  std::optional<TUpdateRelease> offered;
  bool offerInstallAllowed = false;
  // -1 means the offer dialog was never reached.
  int offerReason = -1;
  // Never cleared by the fixture, so a test that reads it sees every footer value from the start
  // of the test.
  std::vector<int> footers;
  std::vector<std::string> messageArguments;

 private:
  // Held by reference and declared in the fixture after loop_, so the loop already exists when ui_
  // is built.
  THeadlessEventLoop &loop_;
};

class UpdateManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the language, so names and messages come from the English entries, such as the gb name
    // "Skimbolt 1.3".
    SetCurrentLanguage(kEnglish);
    std::string pattern = (std::filesystem::temp_directory_path() / "skimbolt-update-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
    // folder_ then ends with a slash so file names can be appended.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    options_ = TOptions::CreateDefaults();
    // The restart countdown's length in seconds, which shows up as the footers 5 to 0 in the
    // install test.
    options_->SetParameter("AutoUpdateRT", std::int32_t{5});
    BuildDefaultRuleLists(rules_);
    site_ = &web_.AddSite();
    options_->SetParameter("UpdateDescriptorURL", site_->Url("/Skimbolt.xml"));
    // The InstallFolder override keeps installers inside the temporary folder instead of the
    // user's default data folder.
    manager_ = std::make_unique<TUpdateManager>(*options_, rules_, loop_, ui_,
                                                TUpdateOverrides{.InstallFolder = folder_ + "install"});
  }
  void TearDown() override {
    // The manager is destroyed before its install folder is deleted. The error_code overload keeps
    // a leftover file from failing the teardown.
    manager_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A test installer: writes each argument on a line of its own to `record`.
  std::string Installer() const {
    // Writing each argument on its own line lets Recorded show exactly how the parameters were
    // split into arguments.
    return "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + folder_ + "record.txt'\n";
  }
  // Serves a descriptor offering R004 whose installer (for both suffixes) is
  // `body`, served by `host` (the descriptor's own site when none).
  void Offer(const std::string &body, const std::string &digest, const std::string &parameters = "--mode \"a b\" -q",
             loopback::LoopbackSite *host = nullptr) {
    if (!host) host = site_;
    // An empty digest leaves the sha256 element out, which makes the offer disallow installing.
    const std::string digestElement = digest.empty() ? "" : "<sha256>" + digest + "</sha256>";
    // The url has no suffix. The manager fetches setup.run for "install" and setup_NR.run for
    // "download only", so both are served.
    site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", Descriptor(host->Url("/setup"), parameters,
                                                                               digestElement)));
    host->SetPage("/setup.run", LoopbackPage::Typed("application/octet-stream", body));
    host->SetPage("/setup_NR.run", LoopbackPage::Typed("application/octet-stream", body));
  }
  // Builds a descriptor for product "Skimbolt 1.2" with a single release, R004, whose fr name
  // differs from the gb one.
  static std::string Descriptor(const std::string &url, const std::string &parameters = "-q",
                                const std::string &extra = {}, const std::string &name = "Skimbolt 1.3") {
    return "<software name=\"Skimbolt 1.2\"><release><id>R004</id><url>" + url + "</url><param>" + parameters +
           "</param>" + extra + "<name><gb>" + name + "</gb><fr>Skimbolt 1,3</fr></name></release></software>";
  }
  // The installer's recorded arguments, once it has run (none after `wait`).
  std::optional<std::vector<std::string>> Recorded(std::chrono::milliseconds wait = 10s) const {
    const auto end = std::chrono::steady_clock::now() + wait;
    const std::string path = folder_ + "record.txt";
    do {
      std::ifstream in(path);
      if (in) {
        // Reading only after a pause avoids seeing a file the script has opened but not yet
        // finished.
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
  // The folder with the trailing slash the manager's own reported paths carry.
  std::string InstallFolder() const { return folder_ + "install/"; }

  std::string folder_;
  loopback::LoopbackWeb web_;
  loopback::LoopbackSite *site_ = nullptr;
  THeadlessEventLoop loop_;
  std::unique_ptr<TOptions> options_;
  TRuleLists rules_;
  // Declared after loop_ because it is built from it. Member order sets construction order.
  ScriptedUi ui_{loop_};
  // Held by pointer so tests can rebuild the manager with other overrides.
  std::unique_ptr<TUpdateManager> manager_;
};

using Shown = std::vector<std::string>;

// An Ed25519 key pair made for one test, signing like the publisher does.
class TestSigner {
 public:
  // Makes a fresh Ed25519 key. If generation fails, key_ stays null and PublicKey and Sign return
  // empty strings, which the size assertion in the signature test catches.
  TestSigner() {
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (context && EVP_PKEY_keygen_init(context) == 1) EVP_PKEY_keygen(context, &key_);
    EVP_PKEY_CTX_free(context);
  }
  ~TestSigner() { EVP_PKEY_free(key_); }
  TestSigner(const TestSigner &) = delete;
  TestSigner &operator=(const TestSigner &) = delete;

  // Ed25519 public keys are 32 raw bytes. This is the form the manager's PublicKey override takes.
  std::string PublicKey() const {
    std::string raw(32, '\0');
    std::size_t size = raw.size();
    if (!key_ || EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char *>(raw.data()), &size) != 1)
      return {};
    return raw;
  }
  // Ed25519 signs the whole message in one EVP_DigestSign call with no separate digest, giving a
  // 64-byte signature.
  std::string Sign(const std::string &text) const {
    std::string signature(64, '\0');
    std::size_t size = signature.size();
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const bool ok = key_ && context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_) == 1 &&
                    EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                                   reinterpret_cast<const unsigned char *>(text.data()), text.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok ? signature : std::string();
  }

 private:
  EVP_PKEY *key_ = nullptr;
};

// Lower-case, high nibble first: the byte 0xAB becomes "ab", and a 64-byte signature becomes 128
// characters.
std::string Hex(const std::string &bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char c : bytes) {
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  return text;
}

// Sets an environment variable for a scope, or clears it (none), and puts
// back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char *name, std::optional<std::string> value) : name_(name) {
    // The old value is copied at once, because a later setenv may overwrite the text getenv
    // pointed to.
    if (const char *old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

 private:
  // Not copied, so the name must outlive the object. The tests pass string literals.
  const char *name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST_F(UpdateManagerTest, NoServerIsSaidAsSuchAndNoNewerReleaseFindsNothing) {
  // With no descriptor address, nothing can be asked.
  options_->SetParameter("UpdateDescriptorURL", std::string());
  manager_->CheckForUpdates(true);  // not "up to date": nothing could be asked
  EXPECT_EQ(ui_.shown, (Shown{"NoServer"}));
  EXPECT_TRUE(ui_.commandsEnabled);
  ui_.shown.clear();
  // The silent check says nothing at all when there is no server.
  manager_->CheckForUpdates(false);
  EXPECT_TRUE(ui_.shown.empty());

  options_->SetParameter("UpdateDescriptorURL", site_->Url("/Skimbolt.xml"));
  // R002 is not newer than the installed release. The silent check shows only the status bar wait
  // and fetches the descriptor exactly once.
  site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", "<software name=\"Skimbolt 1.2\"><release><id>R002"
                                                                  "</id><url>u</url><name><gb>x</gb></name></release>"
                                                                  "</software>"));
  ui_.shown.clear();
  manager_->CheckForUpdates(false);  // silent: nothing is shown
  EXPECT_EQ(ui_.shown, (Shown{"StatusBar"}));
  EXPECT_EQ(site_->GetCount("/Skimbolt.xml"), 1u);
}

TEST_F(UpdateManagerTest, UnreachableOrOversizedDescriptorIsAnError) {
  // Both failures give message 601, even from the silent check.
  for (const bool oversized : {false, true}) {
    SCOPED_TRACE(oversized);
    if (oversized) {
      // One byte over the descriptor limit.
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
  // The offer carries the installer's true digest, so installing is allowed.
  Offer(body, Sha256Hex(body));
  manager_->CheckForUpdates(true);
  // Choosing "install" downloads, then closes the main window to restart. Nothing is started yet.
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Close"}));
  ASSERT_TRUE(ui_.offered);
  EXPECT_EQ(ui_.offered->DisplayName, "Skimbolt 1.3");
  EXPECT_TRUE(ui_.offerInstallAllowed);
  EXPECT_TRUE(manager_->Downloaded());
  EXPECT_TRUE(manager_->RestartRequested());
  // The "install" choice stores the installer under the name without _NR.
  const std::string path = InstallFolder() + "Poldrake-update-R004.run";
  EXPECT_EQ(manager_->InstallerPathOfDownload(), path);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The installer is saved as owner-only rwx, 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A single look: the installer must not have run before the close.
  EXPECT_FALSE(Recorded(0ms)) << "started before the close";

  ui_.shown.clear();
  const auto start = std::chrono::steady_clock::now();
  // Closing runs the 5-second Wait countdown and then starts the installer.
  EXPECT_TRUE(manager_->QueryClose());
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(ui_.shown, (Shown{"Wait"}));
  // Six distinct footer values show a full countdown from 5 to 0. The elapsed-time floor shows it
  // really waited rather than only counting.
  EXPECT_EQ(ui_.footers, (std::vector<int>{5, 4, 3, 2, 1, 0}));
  EXPECT_GE(seconds, 5.5);
  const auto recorded = Recorded();
  ASSERT_TRUE(recorded);
  // The parameters --mode "a b" -q become three separate arguments, with quotes removed and no
  // shell involved.
  EXPECT_EQ(*recorded, (std::vector<std::string>{"--mode", "a b", "-q"}));
}

TEST_F(UpdateManagerTest, CancelledCountdownRefusesTheCloseAndStartsNothing) {
  const std::string body = Installer();
  Offer(body, Sha256Hex(body));
  manager_->CheckForUpdates(true);
  ASSERT_TRUE(manager_->Downloaded());
  // Cancels the countdown once its progress reaches 30.
  ui_.cancelAt[TUpdateDialog::Wait] = 30;
  ui_.shown.clear();
  EXPECT_FALSE(manager_->QueryClose());
  EXPECT_EQ(ui_.shown, (Shown{"Wait", "Aborted"}));
  // A cancelled countdown drops the download and the restart request. InstallAtExit then starts
  // nothing, and a second close passes without a countdown.
  EXPECT_FALSE(manager_->Downloaded());
  EXPECT_FALSE(manager_->RestartRequested());
  manager_->InstallAtExit();
  EXPECT_TRUE(manager_->QueryClose());
  EXPECT_FALSE(Recorded(1s));
}

TEST_F(UpdateManagerTest, DownloadOnlyInstallsAtExit) {
  const std::string body = Installer();
  // Single-quoted parameters must reach the installer as one argument, "one arg".
  Offer(body, Sha256Hex(body), "'one arg'");
  ui_.choice = kUpdateChoiceDownloadOnly;
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download"}));
  EXPECT_TRUE(manager_->Downloaded());
  EXPECT_FALSE(manager_->RestartRequested());
  // "Download only" stores the file with the _NR name.
  EXPECT_EQ(manager_->InstallerPathOfDownload(), InstallFolder() + "Poldrake-update-R004_NR.run");
  // Without a restart request, closing needs no countdown.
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
    // A digest mismatch gives message 8801, and the downloaded file is not kept.
    EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "NotStarted:8801"}));
    EXPECT_FALSE(manager_->Downloaded());
    EXPECT_FALSE(std::filesystem::exists(InstallFolder() + "Poldrake-update-R004.run"));
  }
  {
    SCOPED_TRACE("no digest: install is not offered, a download is kept but not started");
    Offer(body, "");
    ui_.shown.clear();
    // Without a digest the offer forbids installing (reason 8800), so an "install" answer stops
    // after the offer dialog.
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
    // The kept file's path is handed to the message so the user can find it.
    EXPECT_EQ(ui_.messageArguments, (std::vector<std::string>{path}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A download without a digest keeps no execute bit for anyone and does not count as
    // downloaded.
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
  // A 404 for the installer gives download error 602.
  site_->SetPage("/setup.run", LoopbackPage::Status(404));
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Error:602"}));
  EXPECT_FALSE(manager_->Downloaded());

  const std::string big(2 * 1024 * 1024, 'x');
  Offer(big, Sha256Hex(big));
  // A 1 MB limit against a 2 MiB body gives error 602 and leaves no partial file behind.
  options_->SetParameter("UpdateMaxSizeMB", std::int32_t{1});
  ui_.shown.clear();
  manager_->CheckForUpdates(true);
  EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", "Error:602"}));
  EXPECT_FALSE(std::filesystem::exists(InstallFolder() + "Poldrake-update-R004.run"));
}

TEST_F(UpdateManagerTest, PlainHttpDownloadsOnlyFromLoopback) {
  // The installer is on a plain-http, non-loopback host, so the download fails with 602 even
  // though a well-formed digest is present.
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
  // Cancels the check's Verify dialog at 33. Only that dialog is shown, with no error after it.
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
  // The setup step restores the redirect rules that were cleared above.
  EXPECT_GT(rules_.RedirectFinder.RowCount(), 0u);

  ui_.shown.clear();
  options_->SetParameter("UpdateDescriptorURL", site_->Url("/Skimbolt.xml"));
  site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", ""));
  // The stored version is now the same, so start-up runs only the silent check.
  manager_->RunStartupChecks();  // same version: the silent check
  EXPECT_EQ(ui_.shown, (Shown{"StatusBar"}));
  // With automatic updates off, a start-up with the same version does nothing.
  options_->SetParameter("AutoUpdate", false);
  ui_.shown.clear();
  manager_->RunStartupChecks();
  EXPECT_TRUE(ui_.shown.empty());
}

// The update channel proves who it is: a server whose certificate the trust
// store does not vouch for fails in the handshake, before any request, for
// the descriptor and for the installer alike; the CA-file setting trusts a
// private authority; a plain-http loopback server is still asked.
TEST_F(UpdateManagerTest, UpdateServerMustShowATrustedCertificate) {
  // Serves over TLS with a certificate from web_.Certificate(). The default trust store does not
  // accept it, so only the CA-file setting makes it trusted.
  auto &secure = web_.AddTlsSite();
  const std::string body = Installer();
  struct Case {
    const char *name;
    bool descriptorOverTls;
    bool installerOverTls;
    bool trustTestAuthority;
    Shown shown;
  };
  const Case cases[] = {
      {"self-signed descriptor server", true, false, false, {"Verify", "Error:8814"}},
      {"self-signed installer server", false, true, false, {"Verify", "Offer", "Download", "Error:602"}},
      {"both trusted through the CA file", true, true, true, {"Verify", "Offer", "Download"}},
      {"plain http on loopback", false, false, false, {"Verify", "Offer", "Download"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case puts the descriptor and the installer on either the TLS site or the plain loopback
    // site.
    loopback::LoopbackSite &descriptorSite = c.descriptorOverTls ? secure : *site_;
    loopback::LoopbackSite &installerSite = c.installerOverTls ? secure : *site_;
    descriptorSite.SetPage("/Skimbolt.xml",
                           LoopbackPage::Typed("text/xml", Descriptor(installerSite.Url("/setup"), "-q",
                                                                      "<sha256>" + Sha256Hex(body) + "</sha256>")));
    installerSite.SetPage("/setup_NR.run", LoopbackPage::Typed("application/octet-stream", body));
    options_->SetParameter("UpdateDescriptorURL", descriptorSite.Url("/Skimbolt.xml"));
    options_->SetParameter("UpdateCAFile",
                           c.trustTestAuthority ? web_.Certificate()->CertificatePath() : std::string());
    // The page counters accumulate across cases, so each case checks the change from these
    // starting values.
    const std::size_t descriptorGets = descriptorSite.GetCount("/Skimbolt.xml");
    const std::size_t installerGets = installerSite.GetCount("/setup_NR.run");
    ui_.shown.clear();
    ui_.messageArguments.clear();
    ui_.choice = kUpdateChoiceDownloadOnly;
    manager_->CheckForUpdates(true);
    EXPECT_EQ(ui_.shown, c.shown);
    // A refused handshake sends no request, so that page's counter must stay unchanged.
    const bool descriptorRefused = c.descriptorOverTls && !c.trustTestAuthority;
    const bool installerRefused = c.installerOverTls && !c.trustTestAuthority;
    EXPECT_EQ(descriptorSite.GetCount("/Skimbolt.xml"), descriptorGets + (descriptorRefused ? 0 : 1));
    if (descriptorRefused) {
      // Error 8814 carries the TLS library's reason as its one argument.
      ASSERT_EQ(ui_.messageArguments.size(), 1u);  // the TLS library's reason
      EXPECT_FALSE(ui_.messageArguments[0].empty());
    } else {
      EXPECT_EQ(installerSite.GetCount("/setup_NR.run"), installerGets + (installerRefused ? 0 : 1));
    }
    EXPECT_EQ(manager_->Downloaded(), !descriptorRefused && !installerRefused);
  }
}

// With a built-in public key the descriptor must carry a valid detached
// signature at its address followed by ".sig", raw or as hexadecimal text.
TEST_F(UpdateManagerTest, SignedDescriptorIsRequiredWithAPublicKey) {
  const TestSigner publisher, stranger;
  ASSERT_EQ(publisher.PublicKey().size(), 32u);
  // Rebuilt with the publisher's key, so every descriptor now needs a signature at its address
  // plus ".sig".
  manager_ = std::make_unique<TUpdateManager>(
      *options_, rules_, loop_, ui_,
      TUpdateOverrides{.InstallFolder = folder_ + "install", .PublicKey = publisher.PublicKey()});
  const std::string descriptor = Descriptor(site_->Url("/setup"));
  site_->SetPage("/Skimbolt.xml", LoopbackPage::Typed("text/xml", descriptor));
  struct Case {
    const char *name;
    std::optional<std::string> signature;  // none: no signature file (404)
    Shown shown;
  };
  // Missing signature gives 8811, unparsable gives 8812, and parsable but failing verification
  // gives 8813. Dropping the first two hex digits leaves 126 digits, which is unparsable, not a
  // bad signature.
  const Case cases[] = {
      {"no signature file", std::nullopt, {"Verify", "Error:8811"}},
      {"unreadable signature", std::string("not a signature"), {"Verify", "Error:8812"}},
      {"hex digits of the wrong length", Hex(publisher.Sign(descriptor)).substr(2), {"Verify", "Error:8812"}},
      {"signature of another text", publisher.Sign(descriptor + " "), {"Verify", "Error:8813"}},
      {"signed by another key", stranger.Sign(descriptor), {"Verify", "Error:8813"}},
      {"raw signature", publisher.Sign(descriptor), {"Verify", "Offer"}},
      {"hexadecimal signature with a line end", Hex(publisher.Sign(descriptor)) + "\n", {"Verify", "Offer"}},
  };
  // "Nothing" stops the passing cases at the offer, so no download follows.
  ui_.choice = kUpdateChoiceNothing;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    site_->SetPage("/Skimbolt.xml.sig", c.signature ? LoopbackPage::Typed("application/octet-stream", *c.signature)
                                                    : LoopbackPage::Status(404));
    ui_.shown.clear();
    manager_->CheckForUpdates(true);
    EXPECT_EQ(ui_.shown, c.shown);
    EXPECT_TRUE(ui_.commandsEnabled);
  }
}

// The whole-request deadlines hold however slowly the server answers.
TEST_F(UpdateManagerTest, DeadlinesEndSlowRequests) {
  const std::string body = Installer();
  Offer(body, Sha256Hex(body));
  manager_ = std::make_unique<TUpdateManager>(
      *options_, rules_, loop_, ui_,
      TUpdateOverrides{.InstallFolder = folder_ + "install", .DescriptorDeadline = 300ms, .InstallerDeadline = 300ms});
  struct Case {
    const char *name;
    const char *slowPage;
    Shown shown;
  };
  const Case cases[] = {
      {"descriptor", "/Skimbolt.xml", {"Verify", "Error:601"}},
      {"installer", "/setup.run", {"Verify", "Offer", "Download", "Error:602"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Re-offering each case restores both pages to fast ones, so only c.slowPage is slow in this
    // case.
    Offer(body, Sha256Hex(body));
    // Silent for longer than the deadline, then a trickle: each byte well
    // within the read time-out.
    LoopbackPage slow = c.slowPage == std::string("/setup.run")
                            ? LoopbackPage::Typed("application/octet-stream", body)
                            : LoopbackPage::Typed("text/xml", Descriptor(site_->Url("/setup"), "-q",
                                                                         "<sha256>" + Sha256Hex(body) + "</sha256>"));
    // The headers come after 4 s, then one byte every 20 ms. Only a deadline on the whole request
    // can end this early.
    slow.headerDelay = 4000ms;
    slow.trickleChunk = 1;
    slow.trickleDelay = 20ms;
    site_->SetPage(c.slowPage, slow);
    ui_.shown.clear();
    const auto start = std::chrono::steady_clock::now();
    manager_->CheckForUpdates(true);
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ui_.shown, c.shown);
    // The checker's own pauses take 1.3 s and the downloader's 1 s; the slow
    // page alone would take 4 s and more.
    EXPECT_LT(spent, c.slowPage == std::string("/setup.run") ? 3.8s : 2.8s);
  }
}

// The installer that runs is the file that was checked: a file put in its
// place, a link, or a file others may write to is refused when it is started.
TEST_F(UpdateManagerTest, TamperedInstallerIsNeverStarted) {
  const std::string body = Installer();
  const std::string path = InstallFolder() + "Poldrake-update-R004_NR.run";
  struct Case {
    const char *name;
    std::function<void()> tamper;
  };
  // A replacement script that would also write record.txt, so it is seen if it runs.
  const std::string other = "#!/bin/sh\necho swapped > '" + folder_ + "record.txt'\n";
  const Case cases[] = {
      {"another file in its place",
       [&] {
         // A new file at the same path with different content, executable by its owner.
         std::filesystem::remove(path);
         std::ofstream(path) << other;
         std::filesystem::permissions(path, std::filesystem::perms::owner_all);
       }},
      {"a link to a copy of the checked file",
       [&] {
         const std::string copy = folder_ + "copy.run";
         // The copy has the checked content, so only the link itself must lead to refusal.
         std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
         std::filesystem::remove(path);
         std::filesystem::create_symlink(copy, path);
       }},
      {"the same file made writable by others", [&] { chmod(path.c_str(), 0777); }},
      {"the same file, content changed in place", [&] { std::ofstream(path, std::ios::app) << "echo more\n"; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Offer(body, Sha256Hex(body), "-q");
    ui_.choice = kUpdateChoiceDownloadOnly;
    ui_.shown.clear();
    manager_->CheckForUpdates(true);
    ASSERT_TRUE(manager_->Downloaded());
    c.tamper();
    ui_.shown.clear();
    manager_->InstallAtExit();
    // Refusal at start gives 8805 with the installer's path, and the manager keeps a nonzero start
    // error.
    EXPECT_EQ(ui_.shown, (Shown{"NotStarted:8805"}));
    EXPECT_EQ(ui_.messageArguments, (std::vector<std::string>{path}));
    EXPECT_NE(manager_->LastStartError(), 0);
    EXPECT_FALSE(Recorded(300ms));
  }
}

// Installers are kept in a private folder of the user's, never in a shared
// one: without HOME and XDG_DATA_HOME updates are refused before anything is
// asked, and a folder that cannot be made, or is not private, is an error.
TEST_F(UpdateManagerTest, InstallFolderMustBePrivate) {
  {
    SCOPED_TRACE("no HOME and no XDG_DATA_HOME");
    // Both variables are cleared and restored at the end of the scope.
    const ScopedEnvironment home("HOME", std::nullopt), data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(DefaultInstallFolder(), "");
    // Built without overrides, so it uses DefaultInstallFolder, which is empty here.
    TUpdateManager defaults(*options_, rules_, loop_, ui_);
    for (const bool interactive : {true, false}) {
      ui_.shown.clear();
      defaults.CheckForUpdates(interactive);
      // Refused with 8806 before any dialog, in both interactive and silent checks.
      EXPECT_EQ(ui_.shown, (Shown{"Error:8806"}));
    }
    // The descriptor was never fetched.
    EXPECT_EQ(site_->GetCount("/Skimbolt.xml"), 0u);
  }
  {
    const ScopedEnvironment data("XDG_DATA_HOME", folder_ + "data");
    // XDG_DATA_HOME gives <XDG_DATA_HOME>/Skimbolt/.
    EXPECT_EQ(DefaultInstallFolder(), folder_ + "data/Skimbolt/");
  }
  std::ofstream(folder_ + "plain-file") << "x";
  std::filesystem::create_directory(folder_ + "shared");
  // A folder writable by everyone, to be refused as not private.
  chmod((folder_ + "shared").c_str(), 0777);
  struct Case {
    const char *name;
    std::string folder;
    const char *message;
  };
  // A folder that cannot be made gives 8809, and one writable by others gives 8810. Missing
  // parents are created, and the new folder is set to 0700.
  const Case cases[] = {
      {"under a file", folder_ + "plain-file/install", "Error:8809"},
      {"writable by others", folder_ + "shared", "Error:8810"},
      {"missing folders are made", folder_ + "new/deeper/install", nullptr},
  };
  const std::string body = Installer();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Offer(body, Sha256Hex(body));
    TUpdateManager manager(*options_, rules_, loop_, ui_, TUpdateOverrides{.InstallFolder = c.folder});
    ui_.shown.clear();
    ui_.messageArguments.clear();
    ui_.choice = kUpdateChoiceDownloadOnly;
    manager.CheckForUpdates(true);
    if (c.message) {
      EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download", c.message}));
      // The folder is reported with the trailing slash the manager adds.
      EXPECT_EQ(ui_.messageArguments, (std::vector<std::string>{c.folder + "/"}));
      EXPECT_FALSE(manager.Downloaded());
    } else {
      EXPECT_EQ(ui_.shown, (Shown{"Verify", "Offer", "Download"}));
      EXPECT_TRUE(manager.Downloaded());
      struct stat info {};
      ASSERT_EQ(stat(c.folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
  }
}
