#pragma once
// The exports of the collected identifiers and of the site list, as files or
// texts: plain text, every hybrid-text-file template, the workbook (.xlsx),
// XML and JSON lines. Given a progress counter, the text exports make one
// pass of it; the template and XML exports two (the grid, then the writing);
// the sheet builders one and the workbook writer one more. The builders return the file's bytes; the writers put
// them in place through a temporary file renamed over the target once
// complete, so a failed export never leaves a half-written file and never
// destroys the previous one. Main thread (the builders read the views' data).
//
// Encodings: every export is UTF-8, as the texts are held. The XML
// declaration and the HTML table template say so; the text and template
// exports may begin with a byte-order mark (option "ExportByteOrderMark").
// A byte of a page that was not well-formed UTF-8 is written as U+FFFD in
// the workbook, the XML and the JSON lines, which must be well-formed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportGrid.h"
#include "export/ExportProgress.h"
#include "export/HTFTemplate.h"

namespace skimbolt {

class TImResults;
class TSiteList;

// Longest text a workbook cell holds; longer cells are cut.
inline constexpr std::size_t kWorkbookCellMax = 32767;

// "skype:" + identifier + CR LF per identifier row, in view order.
std::string ImTextExport(const TImResults &results, TExportProgress *progress = nullptr);
// The caption (URL) + CR LF per site row.
std::string SiteTextExport(const TSiteList &sites, TExportProgress *progress = nullptr);

// The identifier report `report` (Simple, Complete or Extended; the others as
// Simple) written with the template.
std::string ImTemplateExport(const TImResults &results, TImReport report, const THTFTemplate &layout,
                             TExportProgress *progress = nullptr);
// The ten columns of every site, under their captions, written with the template.
std::string SiteTemplateExport(const TSiteList &sites, const THTFTemplate &layout, TExportProgress *progress = nullptr);

// XML documents (UTF-8): "WalkerIMList" of "IM" records (Name, Type,
// SourcesList) and "WalkerSiteList" of "Site" records (Url, Level, Links,
// Pages, Mails, MinRT, AvgRT, MaxRT, Scan, Status); empty cells give no element.
std::string ImXmlExport(const TImResults &results, TExportProgress *progress = nullptr);
std::string SiteXmlExport(const TSiteList &sites, TExportProgress *progress = nullptr);

// JSON lines (UTF-8), one object per row: identifiers as
// {"id":…,"network":…,"sources":[…]}; sites as {"url":…} and the nine columns.
std::string ImJsonLinesExport(const TImResults &results);
std::string SiteJsonLinesExport(const TSiteList &sites);

// A sheet of a workbook: a grid written cell for cell from its first row and column.
struct TWorkbookSheet {
  std::string Name;  // UTF-8
  TExportGrid Grid;
};
// The identifier report as sheets: one sheet for Simple, Complete and
// Extended; for the two network reports a sheet "all" (catalog 827) with the
// whole grid, then one sheet per network in order of first appearance, its
// rows only and without the network column.
std::vector<TWorkbookSheet> ImWorkbookSheets(const TImResults &results, TImReport report,
                                             TExportProgress *progress = nullptr);
// Identifiers and networks only, from the first row, without headings.
std::vector<TWorkbookSheet> SimpleImWorkbookSheets(const TImResults &results, TExportProgress *progress = nullptr);
std::vector<TWorkbookSheet> SiteWorkbookSheets(const TSiteList &sites, TExportProgress *progress = nullptr);

struct TExportResult {
  bool Ok = true;
  int SystemError = 0;
};

// Writes the bytes to `path` through a temporary file.
TExportResult WriteExportFile(const std::string &path, std::string_view bytes);
// Writes a text export (plain text or a template's output, UTF-8) to `path`,
// after a byte-order mark when `byteOrderMark` (option "ExportByteOrderMark":
// some spreadsheet programs read a file without one in their own code page).
TExportResult WriteTextExportFile(const std::string &path, std::string_view text, bool byteOrderMark);
// Writes an .xlsx workbook to `path` through a temporary file. Every cell is
// a text cell; column 4 of each sheet carries the text format "@".
TExportResult WriteWorkbook(const std::string &path, const std::vector<TWorkbookSheet> &sheets,
                            TExportProgress *progress = nullptr);

// The formats of the command-line exports.
enum class TExportFormat : std::int32_t {
  Text = 0,
  Csv = 1,
  CsvSemicolon = 2,
  Html = 3,
  Printer = 4,
  Binary = 5,
  Xlsx = 6,
  Xml = 7,
  JsonLines = 8,
};
// "txt", "csv", "csv-semicolon", "html", "printer", "binary", "xlsx", "xml", "jsonl".
std::optional<TExportFormat> ExportFormatByName(std::string_view name);
// The format a file name's extension names (.txt, .csv, .htm/.html, .prn,
// .bin, .xlsx/.xls, .xml, .jsonl); none for another extension.
std::optional<TExportFormat> ExportFormatOfPath(std::string_view path);

// Writes the identifiers (`ims` true) or the sites in `format` to `path`.
// Template formats use the built-in templates of `templates`; identifier
// reports are the complete report, and the workbook is segmented by network.
// Every format is UTF-8; `byteOrderMark` puts a mark before the text and
// template formats (as WriteTextExportFile).
TExportResult ExportToFile(const std::string &path, TExportFormat format, bool ims, const TImResults &results,
                           const TSiteList &sites, const THTFTemplateList &templates, bool byteOrderMark = false);

}  // namespace skimbolt
