// The export commands over scripted dialogs: the file chosen and its
// extension, cancelling, the clipboard export and its notice, and the error
// dialog of a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/SiteList.h"
#include "export/ExportOperations.h"
#include "export/ResultExports.h"
#include "session/MemoryClipboard.h"
#include "session/ScriptedSessionDialogs.h"

namespace skimbolt {
namespace {

class ExportOperationsTest : public ::testing::Test {
 protected:
  ExportOperationsTest() : operations_(program_, templates_, dialogs_, clipboard_) {
    SetCurrentLanguage(kEnglish);
    program_.Options = options_.get();
    program_.ImResults = &ims_;
    program_.Sites = &sites_;
    ims_.RecordIm("alice", "http://a.example/", kImNetworkSkype);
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

  dialogs_.SaveFile.reset();
  EXPECT_FALSE(operations_.ExportMailAsXML());
  EXPECT_TRUE(dialogs_.Errors.empty());
}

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
    EXPECT_FALSE(c.run());  // cancelled
    ASSERT_EQ(dialogs_.FileRequests.size(), 1u);
    const TFileDialogRequest &request = dialogs_.FileRequests.front();
    EXPECT_EQ(request.Title, c.title);
    EXPECT_EQ(request.DefaultSuffix, c.suffix);
    EXPECT_EQ(request.Filter.substr(0, c.firstFilter.size()), c.firstFilter);
    // Template exports end with every file, so that any name can be kept.
    if (!c.suffix.empty()) {
      EXPECT_TRUE(request.Filter.ends_with("|" + GetCatalogText(73))) << request.Filter;
    }
  }
}

TEST(HTFTemplateList, RecommendedExtensionComesFromTheName) {
  THTFTemplateList templates;
  const std::pair<std::size_t, const char *> builtIns[] = {
      {kHTFCommaSeparated, "csv"}, {kHTFSemicolonSeparated, "csv"}, {kHTFHtmlTable, "html"},
      {kHTFPrinter, "prn"},        {kHTFBinary, "bin"},             {kHTFBuiltInCount, ""},
  };
  for (const auto &[index, extension] : builtIns) EXPECT_EQ(templates.RecommendedExtension(index), extension) << index;
}

TEST_F(ExportOperationsTest, FailureShowsTheExportErrorAndClipboardExportNotifies) {
  dialogs_.SaveFile = (folder_ / "missing-folder" / "x.xml").string();
  EXPECT_FALSE(operations_.ExportSiteAsXML());
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0].Title, GetCatalogText(kExportErrorTitle));

  ASSERT_TRUE(operations_.ExportMailAsClipBoard());
  EXPECT_EQ(clipboard_.GetText(), "skype:alice\r\n");
  ASSERT_EQ(dialogs_.Notices.size(), 1u);
  EXPECT_EQ(dialogs_.Notices[0].Instruction, GetCatalogText(5076));
  clipboard_.Refuse = true;
  EXPECT_FALSE(operations_.ExportSiteAsClipBoard());
  EXPECT_EQ(dialogs_.Errors.size(), 2u);
}

}  // namespace
}  // namespace skimbolt
