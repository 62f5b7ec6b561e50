// Exports of identifiers and sites: report grids, template files, the .xlsx
// workbook (unpacked and read back), XML, JSON lines, and the temporary file
// that keeps a failed export from touching the previous file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "TestFiles.h"
#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "crawl/SiteList.h"
#include "export/ExportGrid.h"
#include "export/HTFTemplate.h"
#include "export/ResultExports.h"
#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

using testing::ReadFileBytes;
using testing::UnzippedMember;

// Fixture shared by the export tests: each test gets a fresh folder of its own and the same five
// findings, which merge into three rows (alice with three pages, 12345 on icq, bob on skype).
class ExportTest : public ::testing::Test {
 protected:
  // English is set first because the grids and files are compared with English captions such as
  // Name and Source(s). The folder name holds the process id and the test's name, and any leftover
  // folder of that name is removed before it is created again.
  ExportTest() {
    SetCurrentLanguage(kEnglish);
    folder_ = std::filesystem::temp_directory_path() /
              ("skimbolt-export-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // One identifier on three pages, one on another network, one more of the first network.
    ims_.RecordIm("alice", "http://a.example/1", kImNetworkSkype);
    ims_.RecordIm("alice", "http://a.example/2", kImNetworkSkype);
    ims_.RecordIm("alice", "http://a.example/3", kImNetworkSkype);
    ims_.RecordIm("12345", "http://b.example/", kImNetworkIcq);
    ims_.RecordIm("bob", "http://c.example/", kImNetworkSkype);
  }
  // The error_code overload is used so that a folder that cannot be removed does not make the
  // destructor throw.
  ~ExportTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string PathOf(const std::string &name) const { return (folder_ / name).string(); }

  // Adds a site and fills its row the way the site exports read it. The caption is the URL, and
  // the nine sub-items follow the site captions after Web site: Level 0, Links 12, the given
  // Pages, IMs 1, RT 10/20/30, Scanned page "-" and Progress Terminated.
  TSiteRow &AddSite(const std::string &url, const std::string &pages) {
    auto item = std::make_unique<TSiteItem>();
    item->URL = url;
    // The list takes ownership of the item; its row is then reached through the added item's
    // ListItem.
    TSiteItem &added = sites_.Add(std::move(item));
    TSiteRow &row = *added.ListItem;
    row.Caption = url;
    row.SubItems = {"0", "12", pages, "1", "10", "20", "30", "-", "Terminated"};
    return row;
  }

  TImResults ims_;
  TSiteList sites_;
  std::filesystem::path folder_;
};

// Cell takes the column first, then the row. Row 3 is the first data row, and alice's pages fill
// columns 3 to 5.
TEST_F(ExportTest, CompleteAndExtendedReportGrids) {
  const TExportGrid complete = BuildImGrid(ims_, TImReport::Complete);
  // Border, headings, empty row, three data rows, closing row.
  ASSERT_EQ(complete.RowCount(), 7u);
  // The three middle columns come from alice's three pages, the most pages any identifier has
  // here.
  ASSERT_EQ(complete.ColumnCount(), 1u + 2u + 3u + 1u);
  EXPECT_EQ(complete.Cell(1, 1), "Name");
  EXPECT_EQ(complete.Cell(1, 3), "alice");
  EXPECT_EQ(complete.Cell(2, 3), "skype");
  EXPECT_EQ(complete.Cell(5, 3), "http://a.example/3");
  // Column 2's width is the three pages joined with " - ": 3 × 18 + 2 × 3 = 60 characters.
  EXPECT_EQ(complete.Widths[2], static_cast<std::int32_t>(std::string("http://a.example/1 - http://a.example/2 - http://a.example/3").size()));

  // The extended grid gives each page its own row: 3 + 1 + 1 = 5 data rows plus four others. Rows
  // 3 to 5 hold alice with pages 1 to 3.
  const TExportGrid extended = BuildImGrid(ims_, TImReport::Extended);
  ASSERT_EQ(extended.RowCount(), 4u + 5u);
  for (std::size_t r = 3; r < 6; ++r) {
    EXPECT_EQ(extended.Cell(1, r), "alice");
    EXPECT_EQ(extended.Cell(3, r), "http://a.example/" + std::to_string(r - 2));
  }
  EXPECT_EQ(BuildImGrid(ims_, TImReport::Simple).ColumnCount(), 4u);
}

// The complete report joins an identifier's pages with " - " in one field; the simple report
// leaves the Source(s) column out.
TEST_F(ExportTest, TemplateReportsOfIdentifiers) {
  const auto layouts = BuiltInHTFTemplates();
  EXPECT_EQ(ImTemplateExport(ims_, TImReport::Complete, layouts[kHTFCommaSeparated]),
            "Name,Type,Source(s)\r\n"
            "alice,skype,http://a.example/1 - http://a.example/2 - http://a.example/3\r\n"
            "12345,icq,http://b.example/\r\n"
            "bob,skype,http://c.example/\r\n");
  EXPECT_EQ(ImTemplateExport(ims_, TImReport::Simple, layouts[kHTFCommaSeparated]),
            "Name,Type\r\nalice,skype\r\n12345,icq\r\nbob,skype\r\n");

  // In HTML each page becomes its own link, and the " - " joining them stays outside the anchors.
  const std::string html = ImTemplateExport(ims_, TImReport::Complete, layouts[kHTFHtmlTable]);
  EXPECT_NE(html.find("<td>Source(s)</td>"), std::string::npos);
  EXPECT_NE(html.find("<td><a href=\"http://b.example/\">http://b.example/</a></td>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"http://a.example/1\">http://a.example/1</a> - <a href=\"http://a.example/2\">"),
            std::string::npos);

  // Printer columns are padded to their widest value: "alice" and "skype" are both five characters
  // wide. So "Name" gains one space, one space separates the columns and "Type" gains one, which
  // gives "Name  Type ".
  const std::string printer = ImTemplateExport(ims_, TImReport::Simple, layouts[kHTFPrinter]);
  EXPECT_EQ(printer.substr(0, printer.find("\r\n")), "Name  Type ");
  EXPECT_EQ(printer.substr(printer.find("\r\n") + 2, 12), "alice skype\r");
}

// Identifier, page and site URL each carry markup, so the identifier and the site paths into the
// HTML table are both checked.
TEST_F(ExportTest, CrawledMarkupNeverReachesTheHtmlFile) {
  TImResults hostile;
  hostile.RecordIm("<img src=x onerror=alert(1)>", "http://x.example/\"><script>alert(2)</script>", kImNetworkIcq);
  const std::string html = ImTemplateExport(hostile, TImReport::Complete, BuiltInHTFTemplates()[kHTFHtmlTable]);
  EXPECT_EQ(html.find("<img"), std::string::npos) << html;
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  AddSite("http://s.example/<b>", "1/2");
  const std::string sites = SiteTemplateExport(sites_, BuiltInHTFTemplates()[kHTFHtmlTable]);
  EXPECT_EQ(sites.find("<b>"), std::string::npos) << sites;
}

// An identifier crafted as a spreadsheet formula is written as text.
TEST_F(ExportTest, CsvExportNeverStartsAFormula) {
  // Both the identifier and a page starting with "+" must come out behind an apostrophe.
  TImResults hostile;
  hostile.RecordIm("=cmd|' /c calc'!a0", "http://x.example/", kImNetworkSkype);
  hostile.RecordIm("@sum(1+1)*cmd|' /c calc'!a0", "+http://y.example/", kImNetworkSkype);
  const std::string path = PathOf("ims.csv");
  THTFTemplateList templates;
  // The third argument true writes the identifier report, as the Name,Type heading shows. Later
  // calls pass false to write the sites.
  ASSERT_TRUE(ExportToFile(path, TExportFormat::Csv, true, hostile, sites_, templates).Ok);
  EXPECT_EQ(ReadFileBytes(path), "Name,Type,Source(s)\r\n"
                             "'=cmd|' /c calc'!a0,skype,http://x.example/\r\n"
                             "'@sum(1+1)*cmd|' /c calc'!a0,skype,'+http://y.example/\r\n");
}

TEST_F(ExportTest, SiteTemplateExportWritesTenColumnsUnderTheirCaptions) {
  AddSite("http://a.example/", "3/4");
  const std::string csv = SiteTemplateExport(sites_, BuiltInHTFTemplates()[kHTFCommaSeparated]);
  EXPECT_EQ(csv, "Web site,Level,Links,Pages,IMs,Min RT,Avg RT,Max RT,Scanned page,Progress\r\n"
                 "http://a.example/,0,12,3/4,1,10,20,30,-,Terminated\r\n");
}

// The by-network report gives a sheet named all, then one sheet per network; here skype comes
// before icq.
TEST_F(ExportTest, WorkbookIsARealXlsxWithOneSheetPerNetwork) {
  const std::string path = PathOf("ims.xlsx");
  ASSERT_TRUE(WriteWorkbook(path, ImWorkbookSheets(ims_, TImReport::CompleteByNetwork)).Ok);
  const std::string workbook = UnzippedMember(path, "xl/workbook.xml");
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(workbook.c_str())) << workbook;
  std::vector<std::string> names;
  for (auto sheet : xml.child("workbook").child("sheets").children("sheet")) names.emplace_back(sheet.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"all", "skype", "icq"}));

  // Values are looked for in the shared strings, where the workbook's cell texts are kept, not in
  // the sheets.
  const std::string strings = UnzippedMember(path, "xl/sharedStrings.xml");
  for (const char *text : {"alice", "12345", "bob", "http://a.example/3", "Source(s)"})
    EXPECT_NE(strings.find(text), std::string::npos) << text;
  // The icq sheet holds its own row only, without the network column.
  const std::string icq = UnzippedMember(path, "xl/worksheets/sheet3.xml");
  pugi::xml_document sheet;
  ASSERT_TRUE(sheet.load_string(icq.c_str()));
  std::size_t cells = 0;
  for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
    for (auto cell : row.children("c")) cells += cell ? 1 : 0;
  EXPECT_EQ(cells, 4u);  // the headings Name and Source(s), then the identifier and its page
  // A member missing from the archive reads back empty, so this shows there is no fourth sheet.
  EXPECT_EQ(UnzippedMember(path, "xl/worksheets/sheet4.xml"), "");
}

TEST_F(ExportTest, WorkbookCellsAreCappedAndPagesStayText) {
  TImResults big;
  const std::string page = "http://long.example/" + std::string(40000, 'p');
  big.RecordIm("carol", page, kImNetworkAim);
  const std::string path = PathOf("big.xlsx");
  ASSERT_TRUE(WriteWorkbook(path, ImWorkbookSheets(big, TImReport::Complete)).Ok);
  const std::string strings = UnzippedMember(path, "xl/sharedStrings.xml");
  EXPECT_NE(strings.find(std::string(kWorkbookCellMax - 20, 'p')), std::string::npos);
  EXPECT_EQ(strings.find(std::string(kWorkbookCellMax, 'p')), std::string::npos);

  // Control characters and bytes that are no UTF-8 still give well-formed
  // sheets: a stray byte becomes U+FFFD.
  TImResults odd;
  // The name holds a control character and the stray byte 0xEF in "na\xefve". The page holds
  // characters that XML must escape.
  odd.RecordIm("caf\xc3\xa9\x01 na\xefve", "http://odd.example/<&>", TImNetwork::Icq);
  const std::string oddPath = PathOf("odd.xlsx");
  ASSERT_TRUE(WriteWorkbook(oddPath, ImWorkbookSheets(odd, TImReport::Complete)).Ok);
  pugi::xml_document shared;
  const std::string oddStrings = UnzippedMember(oddPath, "xl/sharedStrings.xml");
  ASSERT_TRUE(shared.load_string(oddStrings.c_str())) << oddStrings;
  EXPECT_NE(oddStrings.find("caf\xc3\xa9"), std::string::npos);
  // The stray 0xEF is replaced by EF BF BD, the UTF-8 form of U+FFFD, while the valid "é" is kept
  // as it is.
  EXPECT_NE(oddStrings.find("na\xef\xbf\xbdve"), std::string::npos);

  AddSite("http://a.example/", "3/4");
  const std::string sitesPath = PathOf("sites.xlsx");
  ASSERT_TRUE(WriteWorkbook(sitesPath, SiteWorkbookSheets(sites_)).Ok);
  // Format code "@" is the text format, so a Pages value such as 3/4 stays text instead of being
  // read as a number or a date.
  EXPECT_NE(UnzippedMember(sitesPath, "xl/styles.xml").find("formatCode=\"@\""), std::string::npos);
  EXPECT_NE(UnzippedMember(sitesPath, "xl/sharedStrings.xml").find("3/4"), std::string::npos);
}

// The name holds all of & < > ", so reading it back unchanged after parsing shows each one was
// escaped when written.
TEST_F(ExportTest, XmlExportsAreWellFormed) {
  TImResults odd;
  // Two findings: a page URL given with "|" in it would be one source.
  odd.RecordIm("a&b<c>\"d\"", "http://x.example/?a=1&b=2", kImNetworkXmpp);
  odd.RecordIm("a&b<c>\"d\"", "http://y.example/caf\xc3\xa9\x01\xe9", kImNetworkXmpp);
  pugi::xml_document xml;
  const std::string ims = ImXmlExport(odd);
  ASSERT_TRUE(xml.load_string(ims.c_str())) << ims;
  const auto im = xml.child("WalkerIMList").child("IM");
  EXPECT_EQ(std::string(im.child_value("Name")), "a&b<c>\"d\"");
  EXPECT_EQ(std::string(im.child_value("Type")), "xmpp");
  // child_value gives the element's text, so the Source entries are compared as characters within
  // it. The \x01 comes back as a space, and the stray \xe9 as U+FFFD.
  EXPECT_NE(std::string(im.child_value("SourcesList")).find("<Source>http://y.example/caf\xc3\xa9 \xef\xbf\xbd</Source>"),
            std::string::npos);

  AddSite("http://s.example/?q=<&>", "1/1");
  const std::string sites = SiteXmlExport(sites_);
  ASSERT_TRUE(xml.load_string(sites.c_str())) << sites;
  const auto site = xml.child("WalkerSiteList").child("Site");
  EXPECT_EQ(std::string(site.child_value("Url")), "http://s.example/?q=<&>");
  EXPECT_EQ(std::string(site.child_value("Pages")), "1/1");
  EXPECT_EQ(std::string(site.child_value("Status")), "Terminated");
}

// The two gg findings share an identifier and a network, so they merge into one line with both
// sources in order. The three rows of ims_ then make four lines in all.
TEST_F(ExportTest, JsonLinesParseAndKeepEveryValue) {
  TImResults odd;
  odd.RecordIm("x\"y\\z", "http://a.example/\xc3\xa9\t", kImNetworkGg);
  odd.RecordIm("x\"y\\z", "http://b.example/", kImNetworkGg);
  std::istringstream lines(ImJsonLinesExport(odd) + ImJsonLinesExport(ims_));
  std::string line;
  std::vector<nlohmann::json> rows;
  while (std::getline(lines, line)) rows.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["id"], "x\"y\\z");
  EXPECT_EQ(rows[0]["network"], "gg");
  EXPECT_EQ(rows[0]["sources"], (nlohmann::json{"http://a.example/\xc3\xa9\t", "http://b.example/"}));
  EXPECT_EQ(rows[1]["sources"].size(), 3u);

  AddSite("http://a.example/", "3/4");
  const auto site = nlohmann::json::parse(SiteJsonLinesExport(sites_));
  EXPECT_EQ(site["url"], "http://a.example/");
  EXPECT_EQ(site["pages"], "3/4");
  EXPECT_EQ(site["progress"], "Terminated");
}

// The text export writes network:identifier per line. Format names come from the extension
// regardless of case, and the dot in "a.dir" does not count as one.
TEST_F(ExportTest, TextExportsAndFormatNames) {
  EXPECT_EQ(ImTextExport(ims_), "skype:alice\r\nicq:12345\r\nskype:bob\r\n");
  AddSite("http://a.example/", "1/1");
  EXPECT_EQ(SiteTextExport(sites_), "http://a.example/\r\n");
  EXPECT_EQ(ExportFormatOfPath("/x/ims.XLSX"), TExportFormat::Xlsx);
  EXPECT_EQ(ExportFormatOfPath("sites.csv"), TExportFormat::Csv);
  EXPECT_EQ(ExportFormatOfPath("a.dir/noext"), std::nullopt);
  EXPECT_EQ(ExportFormatByName("csv-semicolon"), TExportFormat::CsvSemicolon);
  EXPECT_EQ(ExportFormatByName("doc"), std::nullopt);
}

// The French site report in every file format: the catalog's accented
// words (a state, a state with its detail, a heading) come out in UTF-8 as
// they are, encoded once.
TEST_F(ExportTest, FrenchSiteReportsAreUtf8InEveryFormat) {
  SetCurrentLanguage(kFrench);
  const std::string terminated = "termin\xC3\xA9";    // "terminé"
  const std::string scanned = "Page analys\xC3\xA9" "e";  // "Page analysée"
  const std::string refused = " (Connexion refus\xC3\xA9" "e.)";
  // The catalog words are checked first, so a change in the catalog fails here rather than in the
  // export checks below.
  ASSERT_EQ(GetCatalogText(1002), terminated);
  ASSERT_EQ(GetCatalogText(3142), scanned);
  auto add = [this](const std::string &url) -> TSiteItem & {
    auto item = std::make_unique<TSiteItem>();
    item->URL = url;
    return sites_.Add(std::move(item));
  };
  // The first site is set Terminated directly. The second gets a detail, and RewriteRow puts its
  // state and that detail into sub-item 8, the Progress column.
  add("http://127.0.0.1/caf\xC3\xA9/").SetState(ssTerminated);
  TSiteItem &silent = add("http://127.0.0.2/");
  silent.StatusDetail = refused;
  silent.SetState(ssNoResponse);
  silent.RewriteRow("-");  // as the walker leaves it: the state with its detail
  const std::string noResponse = sites_.Row(1).SubItems[8];
  ASSERT_NE(noResponse.find(refused), std::string::npos);

  // XML: declared UTF-8, the state read back as the catalog wrote it.
  const std::string xmlPath = PathOf("sites.xml");
  // The sixth argument is a temporary list, since the site exports below use no user template.
  ASSERT_TRUE(ExportToFile(xmlPath, TExportFormat::Xml, false, ims_, sites_, THTFTemplateList()).Ok);
  const std::string xmlBytes = ReadFileBytes(xmlPath);
  EXPECT_TRUE(xmlBytes.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xmlBytes;
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(xmlBytes.c_str()));
  const auto first = xml.child("WalkerSiteList").child("Site");
  EXPECT_EQ(std::string(first.child_value("Url")), "http://127.0.0.1/caf\xC3\xA9/");
  EXPECT_EQ(std::string(first.child_value("Status")), terminated);
  EXPECT_EQ(std::string(first.next_sibling("Site").child_value("Status")), noResponse);

  // Workbook: the shared strings hold the heading and the states once encoded.
  const std::string xlsxPath = PathOf("sites.xlsx");
  ASSERT_TRUE(ExportToFile(xlsxPath, TExportFormat::Xlsx, false, ims_, sites_, THTFTemplateList()).Ok);
  const std::string strings = UnzippedMember(xlsxPath, "xl/sharedStrings.xml");
  ASSERT_FALSE(strings.empty());
  EXPECT_TRUE(IsValidUtf8(strings));
  for (const std::string &word : {terminated, scanned, noResponse})
    EXPECT_NE(strings.find(word), std::string::npos) << word;
  // "é" is C3 A9. If C3 were read as a Latin-1 letter and encoded again, C3 83 would appear, so
  // its absence shows the text was encoded only once.
  EXPECT_EQ(strings.find("\xC3\x83"), std::string::npos) << "encoded twice";  // "Ã"

  // CSV: the heading row and the data rows alike, without a byte-order mark
  // unless asked for.
  const std::string csvPath = PathOf("sites.csv");
  // The same path is written twice, first without the byte-order mark and then with it, the last
  // argument asking for it.
  for (const bool mark : {false, true}) {
    ASSERT_TRUE(ExportToFile(csvPath, TExportFormat::Csv, false, ims_, sites_, THTFTemplateList(), mark).Ok);
    std::string csv = ReadFileBytes(csvPath);
    EXPECT_EQ(csv.starts_with(kUtf8ByteOrderMark), mark);
    if (mark) csv.erase(0, kUtf8ByteOrderMark.size());
    EXPECT_TRUE(IsValidUtf8(csv)) << csv;
    EXPECT_NE(csv.find(scanned), std::string::npos) << csv;
    EXPECT_NE(csv.find(terminated), std::string::npos) << csv;
    EXPECT_NE(csv.find(refused), std::string::npos) << csv;
    EXPECT_EQ(csv.find("\xC3\x83"), std::string::npos) << csv;
  }
  // HTML table: declares its character set before the table.
  const std::string htmlPath = PathOf("sites.html");
  ASSERT_TRUE(ExportToFile(htmlPath, TExportFormat::Html, false, ims_, sites_, THTFTemplateList()).Ok);
  const std::string html = ReadFileBytes(htmlPath);
  EXPECT_TRUE(html.starts_with("<meta charset=\"utf-8\">")) << html;
  // The file declares UTF-8, yet the HTML writer still turns Latin-1 letters into entities such as
  // &eacute;.
  EXPECT_NE(html.find("<td>termin&eacute;</td>"), std::string::npos) << html;  // Latin-1 letters as entities
  // The plain text export takes the mark too; the XML never does.
  ASSERT_TRUE(ExportToFile(PathOf("sites.txt"), TExportFormat::Text, false, ims_, sites_, THTFTemplateList(), true).Ok);
  EXPECT_EQ(ReadFileBytes(PathOf("sites.txt")), std::string(kUtf8ByteOrderMark) + "http://127.0.0.1/caf\xC3\xA9/\r\nhttp://127.0.0.2/\r\n");
  // The mark is asked for here too, but the file must still begin with the XML declaration.
  ASSERT_TRUE(ExportToFile(xmlPath, TExportFormat::Xml, false, ims_, sites_, THTFTemplateList(), true).Ok);
  EXPECT_TRUE(ReadFileBytes(xmlPath).starts_with("<?xml"));
}

// Template columns are padded to the width of their longest text in
// characters: an accented cell is no narrower than a plain one.
TEST_F(ExportTest, TemplateWidthsCountCharacters) {
  // "éléna" is seven bytes but five characters. Padding by bytes would make the column seven wide,
  // so "marie" would get two spaces that "éléna" does not; counting characters makes both rows the
  // same length.
  TImResults accented;
  accented.RecordIm("\xC3\xA9l\xC3\xA9na", "http://a.example/", kImNetworkSkype);  // "éléna", five characters
  accented.RecordIm("marie", "http://b.example/", kImNetworkSkype);
  const THTFTemplate printer = BuiltInHTFTemplates()[kHTFPrinter];
  const std::string out = ImTemplateExport(accented, TImReport::Simple, printer);
  const std::size_t a = out.find("\xC3\xA9l\xC3\xA9na"), b = out.find("marie");
  ASSERT_NE(a, std::string::npos) << out;
  ASSERT_NE(b, std::string::npos) << out;
  // The network column starts as many characters after each identifier.
  const std::size_t lineA = out.rfind('\n', a) + 1, lineB = out.rfind('\n', b) + 1;
  const std::string rowA = out.substr(lineA, out.find('\n', a) - lineA), rowB = out.substr(lineB, out.find('\n', b) - lineB);
  EXPECT_EQ(Utf8CharCount(rowA), Utf8CharCount(rowB)) << out;
}

// Appending "/inside" treats the existing file as a folder, so both exports fail to create their
// file.
TEST_F(ExportTest, FailedExportLeavesThePreviousFile) {
  const std::string path = PathOf("out.csv");
  ASSERT_TRUE(WriteExportFile(path, "previous").Ok);
  const THTFTemplateList templates;
  EXPECT_FALSE(ExportToFile(path + "/inside.csv", TExportFormat::Csv, true, ims_, sites_, templates).Ok);
  EXPECT_FALSE(ExportToFile(path + "/inside.xlsx", TExportFormat::Xlsx, true, ims_, sites_, templates).Ok);
  EXPECT_EQ(ReadFileBytes(path), "previous");
  ASSERT_TRUE(ExportToFile(path, TExportFormat::Csv, true, ims_, sites_, templates).Ok);
  // The 19 characters are exactly "Name,Type,Source(s)", so the successful export replaced
  // "previous".
  EXPECT_EQ(ReadFileBytes(path).substr(0, 19), "Name,Type,Source(s)");
  std::size_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder_)) files += entry.is_regular_file() ? 1 : 0;
  // A count of one shows that neither the failed nor the successful exports left any other file in
  // the folder.
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace skimbolt
