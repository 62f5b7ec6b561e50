/*
 * Gives each session test a wired program: default options in English, empty rule lists, IM
 * results, site list and statistics, a headless event loop, and a log and alerts that record what
 * they receive. A crawl driver serves as the program's site adder. The constructor fills the
 * program's pointers before building the driver on them. Each test gets its own folder under the
 * temporary directory, which the destructor removes.
 */
#pragma once
// A small program for the session tests: default options, a site list, the
// crawl driver as the add-site operation, and helpers for files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "analysis/im/ImResults.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/LogSink.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "platform/HeadlessEventLoop.h"

namespace skimbolt::testing_session {

// Answers every execute alert with continue, confirms every stop and keeps the content of each URL
// error, so a test runs without anyone answering.
class SilentAlerts : public ICrawlAlerts {
 public:
  TAlertAnswer AskExecuteAlert(TExecuteAlert, const TAlertTexts &) override { return {kAlertContinue, false}; }
  void OpenOptionsFor(TExecuteAlert) override {}
  bool ConfirmStop(const TAlertTexts &) override { return true; }
  void ShowUrlError(const TAlertTexts &texts) override { urlErrors.push_back(texts.Content); }
  void ShowEndOfSession(const TAlertTexts &) override {}
  std::vector<std::string> urlErrors;
};

// Keeps every line so a test can read what was logged.
class NullLog : public ILogSink {
 public:
  void AppendLogLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture() {
    SetCurrentLanguage(kEnglish);
    options_ = TOptions::CreateDefaults();
    program_.Options = options_.get();
    program_.RuleLists = &rules_;
    program_.ImResults = &ims_;
    program_.Sites = &sites_;
    program_.Statistics = &stats_;
    program_.Dispatcher = &loop_;
    program_.Log = &log_;
    // The driver is built only once program_ holds all its parts, and it can become the site adder
    // only after it exists.
    driver_ = std::make_unique<TCrawlDriver>(program_, alerts_);
    program_.SiteAdder = driver_.get();
    // The process id and test name keep concurrent runs and different tests apart, and a folder
    // left from an earlier run is cleared first.
    folder_ = std::filesystem::temp_directory_path() /
              ("skimbolt-session-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~SessionFixture() override {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string PathOf(const std::string &name) const { return (folder_ / name).string(); }

  static std::string Golden(const std::string &name) {
    return testing::ReadFileBytes(std::string(SKIMBOLT_SOURCE_DIR) + "/tests/session/golden/" + name);
  }

  // A site item with the given capabilities, appended without the driver.
  TSiteItem &AddItem(const std::string &url, const TSiteWalkerCapabilities &caps = TSiteWalkerCapabilities()) {
    // The returned reference belongs to sites_, which owns the item and its capabilities.
    auto item = std::make_unique<TSiteItem>();
    item->URL = url;
    item->Capabilities = std::make_unique<TSiteWalkerCapabilities>(caps);
    return sites_.Add(std::move(item));
  }

  std::unique_ptr<TOptions> options_;
  TRuleLists rules_;
  TImResults ims_;
  TSiteList sites_;
  TSessionStatistics stats_;
  THeadlessEventLoop loop_;
  NullLog log_;
  SilentAlerts alerts_;
  TProgram program_;
  // Declared after everything it refers to, so it is destroyed before them.
  std::unique_ptr<TCrawlDriver> driver_;
  std::filesystem::path folder_;
};

}  // namespace skimbolt::testing_session
