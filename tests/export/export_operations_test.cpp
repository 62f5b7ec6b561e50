// The export commands over scripted dialogs: the file chosen and its
// extension, cancelling, the clipboard export and its notice, and the error
// dialog of a file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "export/ExportOperations.h"
#include "export/ResultExports.h"
#include "session/MemoryClipboard.h"
#include "session/ScriptedSessionDialogs.h"

namespace skimbolt {
namespace {

// operations_ is declared after program_, templates_, dialogs_ and clipboard_, so those members
// are constructed before it is built from them. The constructor body then points program_ at the
// options, IM results and site list, and records one Skype IM so that exports have a row.
class ExportOperationsTest : public ::testing::Test {
 protected:
  ExportOperationsTest() : operations_(program_, templates_, dialogs_, clipboard_) {
    SetCurrentLanguage(kEnglish);
    program_.Options = options_.get();
    program_.ImResults = &ims_;
    program_.Sites = &sites_;
    ims_.RecordIm("alice", "http://a.example/", kImNetworkSkype);
    // The scratch folder is named per process and wiped before and after each test.
    folder_ = std::filesystem::temp_directory_path() / ("skimbolt-exportops-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ExportOperationsTest() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<TOptions> options_ = TOptions::CreateDefaults();
  TImResults ims_;
  TSiteList sites_;
  TProgram program_;
  THTFTemplateList templates_;
  TScriptedSessionDialogs dialogs_;
  TMemoryClipboard clipboard_;
  TExportOperations operations_;
  std::filesystem::path folder_;
};

// The text export appends ".txt" to a bare name but keeps "IMS.TXT.old" as given, where the
// extension appears in capitals and not at the end. The workbook gets ".xlsx". FavoriteDir becomes
// the chosen folder with a trailing slash.
TEST_F(ExportOperationsTest, FilesGetTheirExtensionUnlessTheNameHoldsIt) {
  dialogs_.SaveFile = (folder_ / "ims").string();
  ASSERT_TRUE(operations_.ExportMailAsText());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "ims.txt"));
  dialogs_.SaveFile = (folder_ / "IMS.TXT.old").string();
  ASSERT_TRUE(operations_.ExportMailAsText());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "IMS.TXT.old"));
  // Template exports keep the name exactly.
  dialogs_.SaveFile = (folder_ / "noext").string();
  ASSERT_TRUE(operations_.ExportSiteAsHTF(kHTFCommaSeparated));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "noext"));
  EXPECT_EQ(dialogs_.FileRequests.back().Title, "Export sites to \"" + templates_.DisplayName(kHTFCommaSeparated) + "\"");
  dialogs_.SaveFile = (folder_ / "book").string();
  ASSERT_TRUE(operations_.ExportMailAsXLS(TImReport::CompleteByNetwork));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "book.xlsx"));
  EXPECT_EQ(options_->GetString("FavoriteDir"), folder_.string() + "/");

  // No save file means the dialog was cancelled: the export returns false and shows no error.
  dialogs_.SaveFile.reset();
  EXPECT_FALSE(operations_.ExportMailAsXML());
  EXPECT_TRUE(dialogs_.Errors.empty());
}

// For each export this checks the dialog title, the default suffix and the first filter entry.
// Only template exports propose a suffix, and it is the template's recommended extension.
TEST_F(ExportOperationsTest, DialogsNameWhatTheyExportAndTemplatesOfferTheirExtension) {
  struct TCase {
    const char *name;
    std::function<bool()> run;
    std::string title;
    std::string suffix;
    std::string firstFilter;
  };
  const std::string csvName = templates_.DisplayName(kHTFCommaSeparated);
  const std::string htmlName = templates_.DisplayName(kHTFHtmlTable);
  const TCase cases[] = {
      {"IM workbook", [&] { return operations_.ExportMailAsSimpleXLS(); }, "Export IMs as Excel workbook", "",
       GetCatalogText(69)},
      {"IM report", [&] { return operations_.ExportMailAsXLS(TImReport::Complete); }, "Export IMs as Excel workbook",
       "", GetCatalogText(69)},
      {"IM XML", [&] { return operations_.ExportMailAsXML(); }, "Export IMs as XML file", "", GetCatalogText(70)},
      {"IM template", [&] { return operations_.ExportMailAsHTF(TImReport::Simple, kHTFCommaSeparated); },
       "Export IMs to \"" + csvName + "\"", "csv", "CSV file (*.csv)|*.CSV"},
      {"site template", [&] { return operations_.ExportSiteAsHTF(kHTFHtmlTable); },
       "Export sites to \"" + htmlName + "\"", "html", "HTML file (*.html)|*.HTML"},
      {"site workbook", [&] { return operations_.ExportSiteAsXLS(); }, "Export sites as Excel workbook", "",
       GetCatalogText(69)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.FileRequests.clear();
    // SaveFile is never set in this test, so each dialog is cancelled after exactly one file
    // request.
    EXPECT_FALSE(c.run());  // cancelled
    ASSERT_EQ(dialogs_.FileRequests.size(), 1u);
    const TFileDialogRequest &request = dialogs_.FileRequests.front();
    EXPECT_EQ(request.Title, c.title);
    EXPECT_EQ(request.DefaultSuffix, c.suffix);
    // Only the start of the filter is compared, so entries after the first do not matter here.
    EXPECT_EQ(request.Filter.substr(0, c.firstFilter.size()), c.firstFilter);
    // Template exports end with every file, so that any name can be kept.
    if (!c.suffix.empty()) {
      EXPECT_TRUE(request.Filter.ends_with("|" + GetCatalogText(73))) << request.Filter;
    }
  }
}

// Each built-in template's extension comes from its name. kHTFBuiltInCount, one past the last
// built-in, gives "".
TEST(HTFTemplateList, RecommendedExtensionComesFromTheName) {
  THTFTemplateList templates;
  const std::pair<std::size_t, const char *> builtIns[] = {
      {kHTFCommaSeparated, "csv"}, {kHTFSemicolonSeparated, "csv"}, {kHTFHtmlTable, "html"},
      {kHTFPrinter, "prn"},        {kHTFBinary, "bin"},             {kHTFBuiltInCount, ""},
  };
  for (const auto &[index, extension] : builtIns) EXPECT_EQ(templates.RecommendedExtension(index), extension) << index;
}

// Saving into a folder that does not exist fails with one error dialog titled with the
// msg::Exporting text. The clipboard export writes "skype:alice\r\n" and shows one notice. With
// Refuse set, the site clipboard export fails and adds a second error.
TEST_F(ExportOperationsTest, FailureShowsTheExportErrorAndClipboardExportNotifies) {
  dialogs_.SaveFile = (folder_ / "missing-folder" / "x.xml").string();
  EXPECT_FALSE(operations_.ExportSiteAsXML());
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0].Title, GetCatalogText(msg::Exporting));

  ASSERT_TRUE(operations_.ExportMailAsClipBoard());
  EXPECT_EQ(clipboard_.GetText(), "skype:alice\r\n");
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(5076));
  clipboard_.Refuse = true;
  EXPECT_FALSE(operations_.ExportSiteAsClipBoard());
  EXPECT_EQ(dialogs_.Errors.size(), 2u);
}


// Every export steps its counter once per row of each pass, in order, and
// ends on the pass count's maximum: 100 for the one-pass text and clipboard
// exports, 200 for those that build a grid and then write it.
TEST_F(ExportOperationsTest, EveryExportStepsItsProgressToItsEnd) {
  // Adds 40 IMs, which with the fixture's "alice" makes 41, and 40 sites. Each site's list caption
  // is set to its URL.
  constexpr int kRows = 40;
  for (int i = 0; i < kRows; ++i) {
    ims_.RecordIm("user" + std::to_string(i), "http://a.example/" + std::to_string(i), kImNetworkIcq);
    auto item = std::make_unique<TSiteItem>();
    item->URL = "http://s" + std::to_string(i) + ".example/";
    sites_.Add(std::move(item)).ListItem->Caption = "http://s" + std::to_string(i) + ".example/";
  }
  options_->SetParameter("AlertOnPastedDatas", false);
  struct TReport {
    double position, maximum;
  };
  std::vector<TReport> reports;
  operations_.SetOnProgress([&](double position, double maximum) { reports.push_back({position, maximum}); });
  struct TCase {
    const char *name;
    std::function<bool()> run;
    double maximum;
  };
  const TCase cases[] = {
      {"ims text", [&] { return operations_.ExportMailAsText(); }, 100},
      {"ims clipboard", [&] { return operations_.ExportMailAsClipBoard(); }, 100},
      {"ims template", [&] { return operations_.ExportMailAsHTF(TImReport::Extended, kHTFCommaSeparated); }, 200},
      {"ims simple workbook", [&] { return operations_.ExportMailAsSimpleXLS(); }, 200},
      {"ims workbook by network", [&] { return operations_.ExportMailAsXLS(TImReport::CompleteByNetwork); }, 200},
      {"ims xml", [&] { return operations_.ExportMailAsXML(); }, 200},
      {"sites text", [&] { return operations_.ExportSiteAsText(); }, 100},
      {"sites clipboard", [&] { return operations_.ExportSiteAsClipBoard(); }, 100},
      {"sites template", [&] { return operations_.ExportSiteAsHTF(kHTFHtmlTable); }, 200},
      {"sites workbook", [&] { return operations_.ExportSiteAsXLS(); }, 200},
      {"sites xml", [&] { return operations_.ExportSiteAsXML(); }, 200},
  };
  int file = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // Each case saves to its own new name, export1, export2 and so on.
    dialogs_.SaveFile = (folder_ / ("export" + std::to_string(++file))).string();
    ASSERT_TRUE(c.run());
    ASSERT_FALSE(reports.empty());
    // A step per row of every pass (each pass also reports its start and end).
    EXPECT_GE(reports.size(), static_cast<std::size_t>(kRows * c.maximum / 100));
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].maximum, c.maximum);
      if (i > 0) {
        EXPECT_GE(reports[i].position, reports[i - 1].position) << i;
      }
    }
    EXPECT_DOUBLE_EQ(reports.front().position, 0);
    EXPECT_DOUBLE_EQ(reports.back().position, c.maximum);
    // Each pass holds its own half: the second goes on from 100, not from 0.
    if (c.maximum == 200) {
      // Counts reports strictly below and strictly above 100. kRows - 1 leaves room for one step
      // of each pass that lands exactly on 100, which neither count includes.
      const auto below = std::count_if(reports.begin(), reports.end(), [](const TReport &r) { return r.position < 100; });
      const auto above = std::count_if(reports.begin(), reports.end(), [](const TReport &r) { return r.position > 100; });
      EXPECT_GE(below, kRows - 1);
      EXPECT_GE(above, kRows - 1);
    }
  }
}

}  // namespace
}  // namespace skimbolt
