// The session commands over scripted dialogs and an in-memory clipboard:
// opening, adding and saving with the settings questions, the recent
// sessions, failures shown and never taken for success, pasting,
// re-injecting and importing site lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "SessionFixture.h"
#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "session/MemoryClipboard.h"
#include "session/ScriptedSessionDialogs.h"
#include "session/SessionOperations.h"
#include "session/VORXFileManager.h"

namespace skimbolt {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;
using testing_session::SessionFixture;

// Adds scripted dialogs, an in-memory clipboard and the session operations to the fixture.
// dialogs_ and clipboard_ are declared before operations_, so they exist when operations_ is built
// with them.
class SessionOperationsTest : public SessionFixture {
 protected:
  SessionOperationsTest() : operations_(program_, dialogs_, clipboard_) {
    // Counting resets lets a test tell whether the session was replaced.
    operations_.SetOnReset([this] { ++resets_; });
    // In opening mode 1 a file's settings apply without a question, as the first test's cases
    // show, so a test that leaves the mode alone sees no opening question.
    options_->SetParameter("OpenWarningMode", 1);
    options_->SetParameter("SaveWarningMode", 1);
  }

  void AddSites(std::initializer_list<const char *> urls) {
    const auto caps = CreateCapabilities(*options_);
    // Each address goes through the driver with the current global options; a refused one stops
    // the helper and names the address.
    for (const char *url : urls) ASSERT_TRUE(driver_->AddSite(false, false, false, -1, 0, *caps, url)) << url;
  }

  // A saved session of two sites with "AgentSpeedFactor" 7 among its settings.
  std::string SavedSession(const std::string &name) {
    AddSites({"http://one.example/", "http://two.example/"});
    const int before = options_->GetInt("AgentSpeedFactor");
    // The 7 exists only in the file: the option is set back and the session reset afterwards, so
    // the caller starts with no sites and its own setting.
    options_->SetParameter("AgentSpeedFactor", 7);
    EXPECT_TRUE(operations_.SaveSessionTo(PathOf(name)));
    options_->SetParameter("AgentSpeedFactor", before);
    operations_.ResetSession();
    return PathOf(name);
  }

  std::vector<std::string> Urls() const {
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < sites_.Count(); ++i) urls.push_back(sites_.Item(i).URL);
    return urls;
  }

  TScriptedSessionDialogs dialogs_;
  TMemoryClipboard clipboard_;
  TSessionOperations operations_;
  int resets_ = 0;
};

TEST_F(SessionOperationsTest, OpeningAppliesTheSettingsAsTheModeSays) {
  const std::string path = SavedSession("s.vorx");
  struct Case {
    int mode;
    int choice;
    bool applied;
    std::size_t questions;
  };
  const Case cases[] = {{2, kChoiceWithSettings, false, 0}, {1, kChoiceSitesOnly, true, 0},
                        {0, kChoiceWithSettings, true, 1}, {0, kChoiceSitesOnly, false, 1}, {5, kChoiceWithSettings, false, 0}};
  // Modes 2 and 5 keep the current setting without asking, and mode 1 applies it without asking.
  // Mode 0 asks once and follows the choice, so the scripted choice matters only there.
  for (const auto &c : cases) {
    // Reset to 2 before each load, so a 7 afterwards can only come from the file.
    options_->SetParameter("AgentSpeedFactor", 2);
    options_->SetParameter("OpenWarningMode", c.mode);
    dialogs_.Choice = c.choice;
    dialogs_.Questions.clear();
    ASSERT_TRUE(operations_.LoadSession(path)) << c.mode;
    EXPECT_EQ(options_->GetInt("AgentSpeedFactor"), c.applied ? 7 : 2) << c.mode;
    EXPECT_EQ(dialogs_.Questions.size(), c.questions) << c.mode;
    // Each load replaces the sites instead of adding to them, so the list stays two long.
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://one.example/", "http://two.example/"}));
    EXPECT_EQ(operations_.CurrentFile(), path);
  }
}

TEST_F(SessionOperationsTest, SavingWithoutSettingsAndTheVorxExtension) {
  AddSites({"http://one.example/"});
  options_->SetParameter("SaveWarningMode", 2);
  // A name without extension gets .vorx added, and its folder, with a trailing slash, becomes
  // FavoriteDir.
  dialogs_.SaveFile = PathOf("plain");
  ASSERT_TRUE(operations_.SaveSessionAs());
  EXPECT_EQ(operations_.CurrentFile(), PathOf("plain.vorx"));
  EXPECT_EQ(ReadFileBytes(PathOf("plain.vorx")).find("<Settings>"), std::string::npos);
  EXPECT_EQ(options_->GetString("FavoriteDir"), folder_.string() + "/");

  // A name already holding VORX in another case and ending in .bak is kept as given.
  dialogs_.SaveFile = PathOf("Upper.VORX.bak");
  ASSERT_TRUE(operations_.SaveSessionAs());
  EXPECT_EQ(operations_.CurrentFile(), PathOf("Upper.VORX.bak"));
  // Mode 0 asks once on a plain save as well, and choosing the settings writes them into the file.
  options_->SetParameter("SaveWarningMode", 0);
  dialogs_.Choice = kChoiceWithSettings;
  ASSERT_TRUE(operations_.SaveSession());
  EXPECT_EQ(dialogs_.Questions.size(), 1u);
  EXPECT_NE(ReadFileBytes(PathOf("Upper.VORX.bak")).find("<Settings>"), std::string::npos);
}

TEST_F(SessionOperationsTest, RecentSessionsFollowOpenAddAndSave) {
  const std::string first = SavedSession("first.vorx");
  const std::string second = SavedSession("second.vorx");
  // Most recent first: the second save stays on top until the first file is opened.
  TMRUList &recent = options_->RecentSessions();
  ASSERT_EQ(recent.Item(0)->Path, second);
  ASSERT_TRUE(operations_.LoadSession(first));
  EXPECT_EQ(recent.Item(0)->Path, first);

  // With AddToMRU off, adding a file leaves the list alone; turned back on, the added file moves
  // to the top.
  options_->SetParameter("AddToMRU", false);
  ASSERT_TRUE(operations_.AppendSession(second));
  EXPECT_EQ(recent.Item(0)->Path, first);
  EXPECT_EQ(operations_.CurrentFile(), first);  // adding keeps the current file
  EXPECT_EQ(sites_.Count(), 4u);
  options_->SetParameter("AddToMRU", true);
  ASSERT_TRUE(operations_.AppendSession(second));
  EXPECT_EQ(recent.Item(0)->Path, second);

  // Two paths were listed before the deletion, and one is expected to remain.
  operations_.DeleteMRU();
  EXPECT_EQ(recent.Count(), 1u);
}

TEST_F(SessionOperationsTest, FailedOpenLeavesTheSessionAsItWasAndSaysWhy) {
  const std::string good = SavedSession("good.vorx");
  const std::string whole = ReadFileBytes(good);
  // Each file fails differently: a foreign manager, a text cut in half, an unreadable option with
  // repair off, a refused site, no file, special files and an oversized file.
  WriteFileBytes(PathOf("foreign.vorx"), "<VORX><Signature><Manager>Other</Manager></Signature></VORX>");
  WriteFileBytes(PathOf("cut.vorx"), whole.substr(0, whole.size() / 2));
  std::string damaged = whole;
  // 24 is the length of <PageRetry>3</PageRetry> (11 + 1 + 12), so only the value changes, to x.
  damaged.replace(damaged.find("<PageRetry>3</PageRetry>"), 24, "<PageRetry>x</PageRetry>");
  WriteFileBytes(PathOf("damaged.vorx"), damaged);
  // Sound, but its second site is a secure one while its own options refuse
  // secure sites (without repair the load fails): known before the session
  // is replaced.
  std::string refused = whole;
  const std::string second = "http://two.example/", secured = "<SiteSecured>True</SiteSecured>";
  ASSERT_NE(refused.find(second), std::string::npos);
  ASSERT_NE(refused.rfind(secured), std::string::npos);
  // The last SiteSecured is taken as the second site's. Turning it off while that site's address
  // becomes secure gives a sound file with a site its own options refuse.
  refused.replace(refused.rfind(secured), secured.size(), "<SiteSecured>False</SiteSecured>");
  refused.replace(refused.find(second), second.size(), "https://two.example/");
  WriteFileBytes(PathOf("refused.vorx"), refused);
  const std::string tooLarge = PathOf("large.vorx");
  WriteFileBytes(tooLarge, whole);
  // One byte over the limit; the message gives the limit in MiB, hence the shift by 20.
  std::filesystem::resize_file(tooLarge, kSessionFileMaxBytes + 1);
  const std::string pipe = PathOf("pipe.vorx");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // With repair off, damage makes the load fail instead of being repaired.
  options_->SetParameter("TryToCorrectVORX", false);
  const std::string notAFile = GetCatalogText(msg::FileNotRegular);
  const std::string largeText =
      FormatCatalog(GetCatalogText(msg::FileTooLarge), {static_cast<int>(kSessionFileMaxBytes >> 20)});
  struct Case {
    std::string path;
    std::string content;
    bool asked = false;  // a sound file asks whether its settings apply before its sites are judged
  };
  const Case cases[] = {{PathOf("foreign.vorx"), GetCatalogText(5035)},
                        {PathOf("cut.vorx"), GetCatalogText(5036)},
                        {PathOf("damaged.vorx"), GetCatalogText(5036)},
                        {PathOf("refused.vorx"), GetCatalogText(5036), true},
                        {PathOf("missing.vorx"), GetCatalogText(5038)},
                        {"/dev/zero", notAFile},
                        {pipe, notAFile},  // no writer: must not block
                        {folder_.string(), notAFile},
                        {tooLarge, largeText}};
  // Loaded while OpenWarningMode is still 1, so this load asks nothing; switching to mode 0
  // afterwards makes any question visible.
  ASSERT_TRUE(operations_.LoadSession(good));
  options_->SetParameter("OpenWarningMode", 0);  // a question would come before any change
  // After each failure, the sites, reset count, current file and recent list must be as the good
  // load left them, with exactly one error carrying the read-failure instruction.
  for (const auto &c : cases) {
    dialogs_.Errors.clear();
    dialogs_.Questions.clear();
    const int resets = resets_;
    EXPECT_FALSE(operations_.LoadSession(c.path)) << c.path;
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://one.example/", "http://two.example/"})) << c.path;
    EXPECT_EQ(resets_, resets) << c.path;
    EXPECT_EQ(operations_.CurrentFile(), good) << c.path;
    EXPECT_EQ(dialogs_.Questions.empty(), !c.asked) << c.path;
    ASSERT_EQ(dialogs_.Errors.size(), 1u) << c.path;
    EXPECT_EQ(dialogs_.Errors[0].Instruction, GetCatalogText(msg::UnableReadFile)) << c.path;
    EXPECT_EQ(dialogs_.Errors[0].Content, c.content) << c.path;
    EXPECT_EQ(options_->RecentSessions().Item(0)->Path, good);

    // A failed add keeps the session as it was too.
    EXPECT_FALSE(operations_.AppendSession(c.path)) << c.path;
    EXPECT_EQ(sites_.Count(), 2u) << c.path;
  }
}

TEST_F(SessionOperationsTest, DamagedFileIsRecoveredAndKeptBesideItselfBeforeItIsSavedOver) {
  const std::string good = SavedSession("good.vorx");
  std::string damaged = ReadFileBytes(good);
  // The first site lost its end: its address and its options are still there.
  const std::string end = "    </Options>\r\n   </Site>\r\n   <Site>";
  damaged.replace(damaged.find(end), end.size(), "    </Options>\r\n   <Site>");
  const std::string path = PathOf("damaged.vorx");
  WriteFileBytes(path, damaged);
  options_->SetParameter("TryToCorrectVORX", true);
  // A global AgentRetry of 9 shows whether the recovered site kept its own value.
  options_->SetParameter("AgentRetry", 9);
  ASSERT_TRUE(operations_.LoadSession(path));
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://one.example/", "http://two.example/"}));
  EXPECT_NE(sites_.Item(0).Capabilities->AgentRetry, 9);  // its own options, not the global ones
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(msg::SessionRepaired));
  EXPECT_EQ(dialogs_.Notices[0].Content,
            FormatCatalog(GetCatalogText(msg::SessionRepairedContent), {2, 1, 0, 0, 0, "damaged.vorx.bak"}));

  // Saving over it keeps the damaged original once; the file is then whole.
  ASSERT_TRUE(operations_.SaveSession());
  // The first save over the damaged file copies it to .bak, and the text written equals the good
  // file's.
  EXPECT_EQ(ReadFileBytes(path + ".bak"), damaged);
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(good));
  AddSites({"http://three.example/"});
  // A later save of the same, now whole, file neither rewrites .bak nor makes .2.bak.
  ASSERT_TRUE(operations_.SaveSession());
  EXPECT_EQ(ReadFileBytes(path + ".bak"), damaged);
  EXPECT_FALSE(std::filesystem::exists(path + ".2.bak"));

  // An older copy is never overwritten; a copy that cannot be made stops the save.
  WriteFileBytes(path, damaged);
  ASSERT_TRUE(operations_.LoadSession(path));
  // Loading the damaged file again and saving finds .bak taken, so the copy goes to .2.bak.
  ASSERT_TRUE(operations_.SaveSessionTo(path));
  EXPECT_EQ(ReadFileBytes(path + ".2.bak"), damaged);
  WriteFileBytes(path, damaged);
  ASSERT_TRUE(operations_.LoadSession(path));
  // With read and execute only, the next copy cannot be written, so the save must fail and leave
  // the damaged file as it was.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(folder_.c_str(), W_OK) != 0) {  // not as root
    dialogs_.Errors.clear();
    EXPECT_FALSE(operations_.SaveSession());
    ASSERT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_EQ(dialogs_.Errors[0].Content, FormatCatalog(GetCatalogText(msg::SessionBackupFailed), {path + ".3.bak"}));
  }
  // Write access comes back before the checks and before the fixture removes the folder.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFileBytes(path), damaged);

  // Saved elsewhere, the damaged file is left alone.
  ASSERT_TRUE(operations_.SaveSessionTo(PathOf("other.vorx")));
  EXPECT_FALSE(std::filesystem::exists(path + ".3.bak"));
}

TEST_F(SessionOperationsTest, RepairedFileLoadsWithTheNoticeUntilSilenced) {
  const std::string good = SavedSession("good.vorx");
  std::string damaged = ReadFileBytes(good);
  // The option is removed outright; with repair on, the site takes the global AgentRetry of 9 in
  // its place.
  damaged.replace(damaged.find("<PageRetry>3</PageRetry>"), 24, "");
  WriteFileBytes(PathOf("damaged.vorx"), damaged);
  options_->SetParameter("TryToCorrectVORX", true);
  options_->SetParameter("AgentRetry", 9);
  // The scripted notice ticks its check box, which turns AlertOnCorrectVORX off, so the second
  // load of the same file shows no new notice.
  dialogs_.CheckNotices = true;
  ASSERT_TRUE(operations_.LoadSession(PathOf("damaged.vorx")));
  EXPECT_EQ(sites_.Item(0).Capabilities->AgentRetry, 9);
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(msg::SessionRepaired));
  EXPECT_FALSE(dialogs_.Notices[0].CheckBox.empty());
  EXPECT_FALSE(options_->GetBool("AlertOnCorrectVORX"));
  ASSERT_TRUE(operations_.LoadSession(PathOf("damaged.vorx")));
  EXPECT_EQ(dialogs_.Notices.size(), 1u);
}

TEST_F(SessionOperationsTest, FailedSaveKeepsCurrentFileAndRecentList) {
  const std::string good = SavedSession("good.vorx");
  ASSERT_TRUE(operations_.LoadSession(good));
  // A path below a regular file cannot be created, so the save fails with one save error and the
  // current file and recent list stay.
  EXPECT_FALSE(operations_.SaveSessionTo(good + "/below-a-file.vorx"));
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0].Instruction, GetCatalogText(msg::UnableSaveFile));
  EXPECT_EQ(operations_.CurrentFile(), good);
  EXPECT_EQ(options_->RecentSessions().Item(0)->Path, good);
}

TEST_F(SessionOperationsTest, LastSessionOpensAtStartupWhenAsked) {
  const std::string path = SavedSession("last.vorx");
  // The session saved last heads the recent list; only with AutoOpenSession on is it opened at
  // startup and made the current file.
  options_->SetParameter("AutoOpenSession", false);
  EXPECT_FALSE(operations_.OpenLastSessionAtStartup());
  EXPECT_EQ(sites_.Count(), 0u);
  options_->SetParameter("AutoOpenSession", true);
  EXPECT_TRUE(operations_.OpenLastSessionAtStartup());
  EXPECT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(operations_.CurrentFile(), path);
}

TEST_F(SessionOperationsTest, OpenRecentSessionThatIsGoneAndTheCloseQuestion) {
  // A recent entry whose file is gone fails with an error whose content names the file.
  EXPECT_FALSE(operations_.OpenRecentSession(PathOf("gone.vorx")));
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_NE(dialogs_.Errors[0].Content.find("gone.vorx"), std::string::npos);

  AddSites({"http://kept.example/"});
  // Refusing the close question keeps the sites and counts no reset; accepting clears them and
  // counts exactly one.
  dialogs_.ConfirmClose = false;
  operations_.NewSession();
  EXPECT_EQ(sites_.Count(), 1u);
  dialogs_.ConfirmClose = true;
  const int resets = resets_;
  operations_.NewSession();
  EXPECT_EQ(sites_.Count(), 0u);
  EXPECT_EQ(resets_, resets + 1);
}

TEST_F(SessionOperationsTest, PasteAppendsOrInsertsAtTheSelection) {
  AddSites({"http://a.example/", "http://b.example/"});
  // Both rows are copied. With nothing selected, the paste appends them and leaves the new rows
  // unselected.
  sites_.Row(0).Selected = sites_.Row(1).Selected = true;
  ASSERT_TRUE(operations_.CopySite());
  for (std::size_t i = 0; i < sites_.Count(); ++i) sites_.Row(i).Selected = false;
  EXPECT_EQ(operations_.PasteSite(), 2u);
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://a.example/",
                                              "http://b.example/"}));
  EXPECT_FALSE(sites_.Row(2).Selected);
  // With row 1 selected, the paste goes in at row 1 and selects the pasted rows. It unselects the
  // earlier row, which has moved to row 3.
  sites_.Row(1).Selected = true;
  EXPECT_EQ(operations_.PasteSite(), 2u);
  EXPECT_EQ(sites_.Item(1).URL, "http://a.example/");
  EXPECT_TRUE(sites_.Row(1).Selected && sites_.Row(2).Selected);
  EXPECT_FALSE(sites_.Row(3).Selected);  // the row selected before was unselected

  // Text that is no session pastes nothing and shows one notice.
  clipboard_.SetText("not a session");
  EXPECT_EQ(operations_.PasteSite(), 0u);
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(5046));
}

TEST_F(SessionOperationsTest, ReinjectGivesQueuedSitesWithTheGlobalOptions) {
  // The sites get their own AgentRetry of 17, one is terminated and an IM result is recorded.
  // Reinjection must queue all three with the global options and clear the IM results.
  TSiteWalkerCapabilities own = *CreateCapabilities(*options_);
  own.AgentRetry = 17;
  for (const char *url : {"http://a.example/", "http://b.example/", "http://c.example/"})
    ASSERT_TRUE(driver_->AddSite(false, false, false, -1, 0, own, url));
  sites_.Item(1).State = ssTerminated;
  ims_.RecordIm("x", "http://a.example/", TImNetwork::Skype);
  ASSERT_TRUE(operations_.ReinjectSite());
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://c.example/"}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sites_.Item(i).State, ssQueued);
    EXPECT_EQ(sites_.Item(i).Capabilities->AgentRetry, options_->GetInt("AgentRetry"));
  }
  EXPECT_EQ(ims_.Count(), 0u);
  ASSERT_EQ(dialogs_.SiteDialogCaptions.size(), 1u);
  EXPECT_EQ(dialogs_.SiteDialogCaptions[0], GetCatalogText(3023));
}

TEST_F(SessionOperationsTest, ImportingSiteListsReportsIncompleteImports) {
  // The scripted options dialog sets AgentRetry 4, which every imported site must carry.
  dialogs_.EditOptions = [](TSiteWalkerCapabilities &caps) { caps.AgentRetry = 4; };
  // Builds the expected notice: the left-out count, then each nonzero reason. Each line ends in a
  // backslash and an n written as two characters.
  const auto reasons = [](int left, int known, int notWeb, int unreadable) {
    std::string text = FormatCatalog(GetCatalogText(msg::ImportLeftOut), {left});
    if (known > 0) text += "\\n" + FormatCatalog(GetCatalogText(msg::ImportKnown), {known});
    if (notWeb > 0) text += "\\n" + FormatCatalog(GetCatalogText(msg::ImportNotWeb), {notWeb});
    if (unreadable > 0) text += "\\n" + FormatCatalog(GetCatalogText(msg::ImportUnreadable), {unreadable});
    return text + "\\n";
  };
  struct Case {
    const char *what;
    std::string text;
    std::vector<std::string> urls;
    std::string notice;  // empty: complete
  };
  const Case cases[] = {
      {"all lines", "http://a.example/\nhttp://b.example/\r\n", {"http://a.example/", "http://b.example/"}, ""},
      {"no line end after the last", "http://a.example/\nb.example/x#top", {"http://a.example/", "http://b.example/x"}, ""},
      {"empty last line", "http://a.example/\nhttp://b.example/\n\n", {"http://a.example/", "http://b.example/"},
       reasons(1, 0, 0, 1)},
      {"the same site twice", "http://a.example/\nhttp://a.example/x\n", {"http://a.example/"}, reasons(1, 1, 0, 0)},
      {"a refused address", "http://a.example/\nhttp://localhost/\n", {"http://a.example/"}, reasons(1, 0, 0, 1)},
      {"other schemes",
       "file:///etc/passwd\njavascript://x.example/%0Aalert(1)\nsmb://host.example/share/x.desktop\n"
       "http://a.example/\nhttp://a.example/\n",
       {"http://a.example/"}, reasons(4, 1, 3, 0)},
  };
  for (const auto &c : cases) {
    operations_.ResetSession();
    dialogs_.Notices.clear();
    WriteFileBytes(PathOf("list.txt"), c.text);
    // The import reports success only when nothing was left out.
    EXPECT_EQ(operations_.ImportSitesFromFile(PathOf("list.txt")), c.notice.empty()) << c.what;
    EXPECT_EQ(Urls(), c.urls) << c.what;
    if (c.notice.empty()) {
      EXPECT_TRUE(dialogs_.Notices.empty()) << c.what;
    } else {
      ASSERT_EQ(dialogs_.Notices.size(), 1u) << c.what;
      EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(5060)) << c.what;
      EXPECT_EQ(dialogs_.Notices[0].Content, c.notice) << c.what;
    }
    if (sites_.Count() > 0) {
      EXPECT_EQ(sites_.Item(0).Capabilities->AgentRetry, 4);
    }
  }
  // The routine itself: the text after the last separator gives no site.
  operations_.ResetSession();
  // Unlike the file import above, which took a last line without a line end, this call leaves
  // b.example out and so reports an incomplete import.
  EXPECT_FALSE(operations_.ImportSiteList("caption", "http://a.example/\thttp://b.example/", '\t'));
  EXPECT_EQ(sites_.Count(), 1u);

  // The saved session keeps only the web addresses, normalised.
  ASSERT_TRUE(operations_.SaveSessionTo(PathOf("imported.vorx")));
  const std::string saved = ReadFileBytes(PathOf("imported.vorx"));
  EXPECT_NE(saved.find("<Url>http://a.example/</Url>"), std::string::npos);
  EXPECT_EQ(saved.find("file:"), std::string::npos);
  EXPECT_EQ(saved.find("smb:"), std::string::npos);
}

TEST_F(SessionOperationsTest, ListFilesThatCannotBeReadWholeAreRefused) {
  const std::string pipe = PathOf("pipe.txt");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string large = PathOf("large.txt");
  WriteFileBytes(large, "http://a.example/\n");
  // One byte over the URL list limit. The expected message writes the limit as 16, which has to
  // follow kUrlListMaxBytes.
  std::filesystem::resize_file(large, kUrlListMaxBytes + 1);
  struct Case {
    std::string path;
    std::string content;
    bool asked = false;  // a sound file asks whether its settings apply before its sites are judged
  };
  const Case cases[] = {{PathOf("missing.txt"), GetCatalogText(msg::FileNotReadableNo)},
                        {"/dev/zero", GetCatalogText(msg::FileNotRegular)},
                        {pipe, GetCatalogText(msg::FileNotRegular)},
                        {folder_.string(), GetCatalogText(msg::FileNotRegular)},
                        {large, FormatCatalog(GetCatalogText(msg::FileTooLarge), {16})}};
  // Each refused file shows one error, adds no site and never opens the site dialog.
  for (const auto &c : cases) {
    dialogs_.Errors.clear();
    EXPECT_FALSE(operations_.ImportSitesFromFile(c.path)) << c.path;
    ASSERT_EQ(dialogs_.Errors.size(), 1u) << c.path;
    EXPECT_EQ(dialogs_.Errors[0].Content, c.content) << c.path;
    EXPECT_EQ(sites_.Count(), 0u) << c.path;
    EXPECT_TRUE(dialogs_.SiteDialogCaptions.empty()) << c.path;
  }
}

TEST_F(SessionOperationsTest, PastedAndOpenedSessionsTakeOnlyWebAddresses) {
  AddSites({"http://a.example/", "http://b.example/"});
  ASSERT_TRUE(operations_.SaveSessionTo(PathOf("s.vorx")));
  std::string document = ReadFileBytes(PathOf("s.vorx"));
  const std::string from = "<Url>http://b.example/</Url>";
  // In the saved file, the second site's address is replaced by a non-web one.
  document.replace(document.find(from), from.size(), "<Url>smb://host.example/share/x.desktop</Url>");
  WriteFileBytes(PathOf("s.vorx"), document);
  operations_.ResetSession();
  // The load still succeeds, keeping only the web site and showing a repair notice.
  ASSERT_TRUE(operations_.LoadSession(PathOf("s.vorx")));
  EXPECT_EQ(Urls(), std::vector<std::string>{"http://a.example/"});
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Content,
            FormatCatalog(GetCatalogText(msg::SessionRepairedContent), {1, 0, 0, 0, 1, "s.vorx.bak"}));

  operations_.ResetSession();
  // Pasting the same text also keeps only the web site and adds a second notice with the
  // instruction used for a paste of non-session text.
  clipboard_.SetText(document);
  EXPECT_EQ(operations_.PasteSite(), 1u);
  EXPECT_EQ(Urls(), std::vector<std::string>{"http://a.example/"});
  ASSERT_EQ(dialogs_.Notices.size(), 2u);
  EXPECT_EQ(dialogs_.Notices[1].Instruction, GetCatalogText(5046));
}

}  // namespace
}  // namespace skimbolt
