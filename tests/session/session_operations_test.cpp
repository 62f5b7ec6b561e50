// The session commands over scripted dialogs and an in-memory clipboard:
// opening, adding and saving with the settings questions, the recent
// sessions, failures shown and never taken for success, pasting,
// re-injecting and importing site lists.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "catalog/MessageCatalog.h"
#include "session/MemoryClipboard.h"
#include "session/ScriptedSessionDialogs.h"
#include "session/SessionOperations.h"

namespace skimbolt {
namespace {

using testing_session::SessionFixture;

class SessionOperationsTest : public SessionFixture {
 protected:
  SessionOperationsTest() : operations_(program_, dialogs_, clipboard_) {
    operations_.SetOnReset([this] { ++resets_; });
    options_->SetParameter("OpenWarningMode", 1);
    options_->SetParameter("SaveWarningMode", 1);
  }

  void AddSites(std::initializer_list<const char *> urls) {
    const auto caps = CreateCapabilities(*options_);
    for (const char *url : urls) ASSERT_TRUE(driver_->AddSite(false, false, false, -1, 0, *caps, url)) << url;
  }

  // A saved session of two sites with "AgentSpeedFactor" 7 among its settings.
  std::string SavedSession(const std::string &name) {
    AddSites({"http://one.example/", "http://two.example/"});
    const int before = options_->GetInt("AgentSpeedFactor");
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
  for (const auto &c : cases) {
    options_->SetParameter("AgentSpeedFactor", 2);
    options_->SetParameter("OpenWarningMode", c.mode);
    dialogs_.Choice = c.choice;
    dialogs_.Questions.clear();
    ASSERT_TRUE(operations_.LoadSession(path)) << c.mode;
    EXPECT_EQ(options_->GetInt("AgentSpeedFactor"), c.applied ? 7 : 2) << c.mode;
    EXPECT_EQ(dialogs_.Questions.size(), c.questions) << c.mode;
    EXPECT_EQ(Urls(), (std::vector<std::string>{"http://one.example/", "http://two.example/"}));
    EXPECT_EQ(operations_.CurrentFile(), path);
  }
}

TEST_F(SessionOperationsTest, SavingWithoutSettingsAndTheVorxExtension) {
  AddSites({"http://one.example/"});
  options_->SetParameter("SaveWarningMode", 2);
  dialogs_.SaveFile = PathOf("plain");
  ASSERT_TRUE(operations_.SaveSessionAs());
  EXPECT_EQ(operations_.CurrentFile(), PathOf("plain.vorx"));
  EXPECT_EQ(ReadBytes(PathOf("plain.vorx")).find("<Settings>"), std::string::npos);
  EXPECT_EQ(options_->GetString("FavoriteDir"), folder_.string() + "/");

  dialogs_.SaveFile = PathOf("Upper.VORX.bak");
  ASSERT_TRUE(operations_.SaveSessionAs());
  EXPECT_EQ(operations_.CurrentFile(), PathOf("Upper.VORX.bak"));
  options_->SetParameter("SaveWarningMode", 0);
  dialogs_.Choice = kChoiceWithSettings;
  ASSERT_TRUE(operations_.SaveSession());
  EXPECT_EQ(dialogs_.Questions.size(), 1u);
  EXPECT_NE(ReadBytes(PathOf("Upper.VORX.bak")).find("<Settings>"), std::string::npos);
}

TEST_F(SessionOperationsTest, RecentSessionsFollowOpenAddAndSave) {
  const std::string first = SavedSession("first.vorx");
  const std::string second = SavedSession("second.vorx");
  TMRUList &recent = options_->RecentSessions();
  ASSERT_EQ(recent.Item(0)->Path, second);
  ASSERT_TRUE(operations_.LoadSession(first));
  EXPECT_EQ(recent.Item(0)->Path, first);

  options_->SetParameter("AddToMRU", false);
  ASSERT_TRUE(operations_.AppendSession(second));
  EXPECT_EQ(recent.Item(0)->Path, first);
  EXPECT_EQ(operations_.CurrentFile(), first);  // adding keeps the current file
  EXPECT_EQ(sites_.Count(), 4u);
  options_->SetParameter("AddToMRU", true);
  ASSERT_TRUE(operations_.AppendSession(second));
  EXPECT_EQ(recent.Item(0)->Path, second);

  operations_.DeleteMRU();
  EXPECT_EQ(recent.Count(), 1u);
}

TEST_F(SessionOperationsTest, FailedOpenLeavesAnEmptySessionAndSaysWhy) {
  const std::string good = SavedSession("good.vorx");
  const std::string whole = ReadBytes(good);
  WriteBytes(PathOf("foreign.vorx"), "<VORX><Signature><Manager>Other</Manager></Signature></VORX>");
  WriteBytes(PathOf("cut.vorx"), whole.substr(0, whole.size() / 2));
  std::string damaged = whole;
  damaged.replace(damaged.find("<PageRetry>3</PageRetry>"), 24, "<PageRetry>x</PageRetry>");
  WriteBytes(PathOf("damaged.vorx"), damaged);
  options_->SetParameter("TryToCorrectVORX", false);
  struct Case {
    std::string path;
    int content;
  };
  const Case cases[] = {{PathOf("foreign.vorx"), 5035}, {PathOf("cut.vorx"), 5036}, {PathOf("damaged.vorx"), 5036},
                        {PathOf("missing.vorx"), 5038}};
  for (const auto &c : cases) {
    ASSERT_TRUE(operations_.LoadSession(good));
    dialogs_.Errors.clear();
    EXPECT_FALSE(operations_.LoadSession(c.path)) << c.path;
    EXPECT_EQ(sites_.Count(), 0u) << c.path;
    EXPECT_EQ(operations_.CurrentFile(), "") << c.path;
    ASSERT_EQ(dialogs_.Errors.size(), 1u) << c.path;
    EXPECT_EQ(dialogs_.Errors[0].Content, GetCatalogText(c.content)) << c.path;
    EXPECT_EQ(options_->RecentSessions().Item(0)->Path, good);
  }

  // A failed add keeps the session as it was.
  ASSERT_TRUE(operations_.LoadSession(good));
  EXPECT_FALSE(operations_.AppendSession(PathOf("damaged.vorx")));
  EXPECT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(operations_.CurrentFile(), good);
}

TEST_F(SessionOperationsTest, RepairedFileLoadsWithTheNoticeUntilSilenced) {
  const std::string good = SavedSession("good.vorx");
  std::string damaged = ReadBytes(good);
  damaged.replace(damaged.find("<PageRetry>3</PageRetry>"), 24, "");
  WriteBytes(PathOf("damaged.vorx"), damaged);
  options_->SetParameter("TryToCorrectVORX", true);
  options_->SetParameter("AgentRetry", 9);
  dialogs_.CheckNotices = true;
  ASSERT_TRUE(operations_.LoadSession(PathOf("damaged.vorx")));
  EXPECT_EQ(sites_.Item(0).Capabilities->AgentRetry, 9);
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(5058));
  EXPECT_FALSE(dialogs_.Notices[0].CheckBox.empty());
  EXPECT_FALSE(options_->GetBool("AlertOnCorrectVORX"));
  ASSERT_TRUE(operations_.LoadSession(PathOf("damaged.vorx")));
  EXPECT_EQ(dialogs_.Notices.size(), 1u);
}

TEST_F(SessionOperationsTest, FailedSaveKeepsCurrentFileAndRecentList) {
  const std::string good = SavedSession("good.vorx");
  ASSERT_TRUE(operations_.LoadSession(good));
  EXPECT_FALSE(operations_.SaveSessionTo(good + "/below-a-file.vorx"));
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0].Instruction, GetCatalogText(kSessionUnsaved));
  EXPECT_EQ(operations_.CurrentFile(), good);
  EXPECT_EQ(options_->RecentSessions().Item(0)->Path, good);
}

TEST_F(SessionOperationsTest, LastSessionOpensAtStartupWhenAsked) {
  const std::string path = SavedSession("last.vorx");
  options_->SetParameter("AutoOpenSession", false);
  EXPECT_FALSE(operations_.OpenLastSessionAtStartup());
  EXPECT_EQ(sites_.Count(), 0u);
  options_->SetParameter("AutoOpenSession", true);
  EXPECT_TRUE(operations_.OpenLastSessionAtStartup());
  EXPECT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(operations_.CurrentFile(), path);
}

TEST_F(SessionOperationsTest, OpenRecentSessionThatIsGoneAndTheCloseQuestion) {
  EXPECT_FALSE(operations_.OpenRecentSession(PathOf("gone.vorx")));
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_NE(dialogs_.Errors[0].Content.find("gone.vorx"), std::string::npos);

  AddSites({"http://kept.example/"});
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
  sites_.Row(0).Selected = sites_.Row(1).Selected = true;
  ASSERT_TRUE(operations_.CopySite());
  for (std::size_t i = 0; i < sites_.Count(); ++i) sites_.Row(i).Selected = false;
  EXPECT_EQ(operations_.PasteSite(), 2u);
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://a.example/",
                                              "http://b.example/"}));
  EXPECT_FALSE(sites_.Row(2).Selected);
  sites_.Row(1).Selected = true;
  EXPECT_EQ(operations_.PasteSite(), 2u);
  EXPECT_EQ(sites_.Item(1).URL, "http://a.example/");
  EXPECT_TRUE(sites_.Row(1).Selected && sites_.Row(2).Selected);
  EXPECT_FALSE(sites_.Row(3).Selected);  // the row selected before was unselected

  clipboard_.SetText("not a session");
  EXPECT_EQ(operations_.PasteSite(), 0u);
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(5046));
}

TEST_F(SessionOperationsTest, ReinjectGivesQueuedSitesWithTheGlobalOptions) {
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
  dialogs_.EditOptions = [](TSiteWalkerCapabilities &caps) { caps.AgentRetry = 4; };
  struct Case {
    const char *what;
    std::string text;
    std::size_t sites;
    bool complete;
  };
  const Case cases[] = {
      {"all lines", "http://a.example/\nhttp://b.example/\r\n", 2, true},
      {"no line end after the last", "http://a.example/\nhttp://b.example/", 2, true},
      {"empty last line", "http://a.example/\nhttp://b.example/\n\n", 2, false},
      {"the same site twice", "http://a.example/\nhttp://a.example/x\n", 1, false},
      {"a refused address", "http://a.example/\nhttp://localhost/\n", 1, false},
  };
  for (const auto &c : cases) {
    operations_.ResetSession();
    dialogs_.Notices.clear();
    WriteBytes(PathOf("list.txt"), c.text);
    EXPECT_EQ(operations_.ImportSitesFromFile(PathOf("list.txt")), c.complete) << c.what;
    EXPECT_EQ(sites_.Count(), c.sites) << c.what;
    EXPECT_EQ(dialogs_.Notices.size(), c.complete ? 0u : 1u) << c.what;
    if (sites_.Count() > 0) {
      EXPECT_EQ(sites_.Item(0).Capabilities->AgentRetry, 4);
    }
  }
  // The routine itself: the text after the last separator gives no site.
  operations_.ResetSession();
  EXPECT_FALSE(operations_.ImportSiteList("caption", "http://a.example/\thttp://b.example/", '\t'));
  EXPECT_EQ(sites_.Count(), 1u);

  EXPECT_FALSE(operations_.ImportSitesFromFile(PathOf("missing.txt")));
  ASSERT_FALSE(dialogs_.Errors.empty());
  EXPECT_EQ(dialogs_.Errors.back().Content, GetCatalogText(kSessionNotAvailable));
}

}  // namespace
}  // namespace skimbolt
