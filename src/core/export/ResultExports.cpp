/*
 * Turns IM results and site lists into export files: plain text, template text through THTFWriter,
 * XML through pugixml, JSON lines, and xlsx workbooks through libxlsxwriter. The template, XML and
 * workbook paths first build a TExportGrid, then run one writing pass over it, reporting each row
 * through the null-tolerant progress helpers so `progress` may be null. ExportToFile picks a path
 * by TExportFormat and writes the bytes through file replacement; ExportFormatByName and
 * ExportFormatOfPath derive that format from a name or a file extension.
 */
#include "export/ResultExports.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/SiteList.h"
#include "export/HTFWriter.h"
#include "platform/AsciiText.h"
#include "platform/FileReplace.h"
#include "text/Utf8Text.h"
#include "text/PlainText.h"

namespace skimbolt {
namespace {

// Program text, well-formed UTF-8 without the characters XML 1.0 forbids.
std::string XmlText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A control byte such as 27 becomes a space; bytes from 128 up pass unchanged to
    // WellFormedUtf8.
    clean += (byte < 32 && c != '\t' && c != '\r' && c != '\n') ? ' ' : c;
  }
  return WellFormedUtf8(clean);
}

std::string JsonString(std::string_view text) {
  const std::string utf8 = WellFormedUtf8(text);
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 32) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string XmlDocument(const TExportGrid &grid, const char *root, const char *record,
                        const std::vector<const char *> &fields, TExportProgress *progress) {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  auto list = document.append_child(root);
  // Takes one progress step per row, even for a row whose cells are all empty and so yields an
  // empty element.
  BeginExportPass(progress, grid.RowCount());
  for (std::size_t r = 0; r < grid.RowCount(); ++r) {
    StepExport(progress);
    auto element = list.append_child(record);
    // Columns beyond `fields` are dropped, and an empty cell gets no child element at all.
    for (std::size_t c = 0; c < grid.ColumnCount() && c < fields.size(); ++c) {
      const std::string &cell = grid.Cell(c, r);
      if (cell.empty()) continue;
      element.append_child(fields[c]).text().set(XmlText(cell).c_str());
    }
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  // The pass ends only after the document is serialized, so an empty grid still completes its
  // pass.
  EndExportPass(progress);
  return out.str();
}

// The writer pass of the template exports: `grid` without border, row 0 the
// headings. Columns from `firstJoined` on are joined into one field (the
// sources); `linkColumn` (or -1) is written as a link in data rows.
std::string TemplatePass(const TExportGrid &grid, std::size_t fieldCount, std::ptrdiff_t firstJoined,
                         std::ptrdiff_t linkColumn, const THTFTemplate &layout, TExportProgress *progress) {
  THTFWriter writer(layout);
  // In link mode the writer also HTML-encodes fields, which is why link cells are flagged as
  // markup below.
  const bool links = writer.WritesLinks();
  // A quoting template keeps line breaks: quoting preserves them.
  auto clean = [&layout](const std::string &text) { return layout.FieldQuote ? text : ControlCharsToSpaces(text); };
  writer.BeginFile();
  BeginExportPass(progress, grid.RowCount());
  for (std::size_t r = 0; r < grid.RowCount(); ++r) {
    StepExport(progress);
    std::vector<std::string> values;
    std::vector<bool> markup;
    const bool data = r > 0;
    // Columns before `plain` are written one to one; with no joined columns, every grid column is
    // written that way.
    const std::size_t plain = firstJoined >= 0 ? static_cast<std::size_t>(firstJoined) : grid.ColumnCount();
    for (std::size_t c = 0; c < std::min(plain, grid.ColumnCount()); ++c) {
      const bool link = data && links && static_cast<std::ptrdiff_t>(c) == linkColumn;
      values.push_back(link ? HtmlLink(clean(grid.Cell(c, r))) : clean(grid.Cell(c, r)));
      markup.push_back(link);
    }
    if (firstJoined >= 0 && static_cast<std::size_t>(firstJoined) < grid.ColumnCount()) {
      std::string joined;
      if (!data) {
        // The heading row keeps only the first joined column's heading as the field's heading.
        joined = clean(grid.Cell(plain, r));
      } else {
        bool first = true;
        for (std::size_t c = plain; c < grid.ColumnCount(); ++c) {
          if (grid.Cell(c, r).empty()) continue;
          // Empty cells are skipped and the rest are joined with " - ": cells "a", "", "b" give "a
          // - b".
          if (!first) joined += " - ";
          first = false;
          joined += links ? HtmlLink(clean(grid.Cell(c, r))) : clean(grid.Cell(c, r));
        }
      }
      values.push_back(joined);
      // In link mode the joined field already holds encoded links, so it is flagged to keep the
      // writer from encoding it again.
      markup.push_back(data && links);
    }
    // std::vector<bool> has no contiguous storage to hand over.
    const auto flags = std::make_unique<bool[]>(markup.size());
    std::copy(markup.begin(), markup.end(), flags.get());
    // fieldCount caps the record, so extra grid columns are never written.
    writer.WriteRecord(fieldCount, values, grid.Widths, std::span<const bool>(flags.get(), markup.size()));
  }
  writer.EndFile();
  EndExportPass(progress);
  return writer.Output();
}

std::string CellText(const std::string &cell) {
  // Cut before a character, never inside one.
  std::size_t length = std::min(cell.size(), kWorkbookCellMax);
  while (length > 0 && length < cell.size() && (static_cast<unsigned char>(cell[length]) & 0xC0) == 0x80) --length;
  return WellFormedUtf8(std::string_view(cell).substr(0, length));
}

}  // namespace

std::string ImTextExport(const TImResults &results, TExportProgress *progress) {
  std::string out;
  BeginExportPass(progress, results.Count());
  for (std::size_t i = 0; i < results.Count(); ++i) {
    StepExport(progress);
    const TImRow &row = results.Row(i);
    // Each line is the scheme word, a colon, the identifier and CRLF, with no escaping.
    out += ImSchemeWord(row.Network) + ":" + row.Identifier + "\r\n";
  }
  EndExportPass(progress);
  return out;
}

std::string SiteTextExport(const TSiteList &sites, TExportProgress *progress) {
  std::string out;
  BeginExportPass(progress, sites.Count());
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    StepExport(progress);
    // Only each site's caption is written, one per line.
    out += sites.Row(i).Caption + "\r\n";
  }
  EndExportPass(progress);
  return out;
}

std::string ImTemplateExport(const TImResults &results, TImReport report, const THTFTemplate &layout,
                             TExportProgress *progress) {
  // Any report other than Complete and Extended, the by-network ones included, falls back to
  // Simple.
  if (report != TImReport::Complete && report != TImReport::Extended) report = TImReport::Simple;
  const TExportGrid grid = WithoutBorder(BuildImGrid(results, report, progress));
  const bool simple = report == TImReport::Simple;
  // Simple writes two fields and joins nothing. Complete and Extended write three, joining every
  // column from 2 on into the sources field.
  return TemplatePass(grid, simple ? 2 : 3, simple ? -1 : 2, -1, layout, progress);
}

std::string SiteTemplateExport(const TSiteList &sites, const THTFTemplate &layout, TExportProgress *progress) {
  const TExportGrid grid = WithoutBorder(BuildSiteGrid(sites, progress));
  // Writes ten fields, with column 0 written as a link in data rows when the template uses
  // HtmlLinks.
  return TemplatePass(grid, 10, -1, 0, layout, progress);
}

std::string ImXmlExport(const TImResults &results, TExportProgress *progress) {
  // The three element names pair with the grid's first three columns; any further column is not
  // exported.
  return XmlDocument(BuildImXmlGrid(results, progress), "WalkerIMList", "IM", {"Name", "Type", "SourcesList"}, progress);
}

std::string SiteXmlExport(const TSiteList &sites, TExportProgress *progress) {
  return XmlDocument(BuildSiteXmlGrid(sites, progress), "WalkerSiteList", "Site",
                     {"Url", "Level", "Links", "Pages", "Mails", "MinRT", "AvgRT", "MaxRT", "Scan", "Status"}, progress);
}

std::string ImJsonLinesExport(const TImResults &results) {
  std::string out;
  for (std::size_t i = 0; i < results.Count(); ++i) {
    const TImRow &row = results.Row(i);
    // Sources are split on "|" into a JSON array: "a|b" gives ["a","b"].
    out += "{\"id\":" + JsonString(row.Identifier) + ",\"network\":" + JsonString(ImSchemeWord(row.Network)) +
           ",\"sources\":[";
    bool first = true;
    for (const auto &source : SplitByChar(row.Sources, '|')) {
      if (!first) out += ',';
      first = false;
      out += JsonString(source);
    }
    out += "]}\n";
  }
  return out;
}

std::string SiteJsonLinesExport(const TSiteList &sites) {
  static constexpr const char *kNames[] = {"level", "links", "pages", "ims", "minResponseTime",
                                           "avgResponseTime", "maxResponseTime", "scannedPage", "progress"};
  // Keeps the key names in step with the row's sub-item count at compile time.
  static_assert(std::size(kNames) == kSiteRowSubItems);
  std::string out;
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteRow &row = sites.Row(i);
    out += "{\"url\":" + JsonString(row.Caption);
    for (std::size_t c = 0; c < kSiteRowSubItems; ++c) out += ",\"" + std::string(kNames[c]) + "\":" + JsonString(row.SubItems[c]);
    out += "}\n";
  }
  return out;
}

std::vector<TWorkbookSheet> ImWorkbookSheets(const TImResults &results, TImReport report,
                                             TExportProgress *progress) {
  const bool segmented = report == TImReport::CompleteByNetwork || report == TImReport::ExtendedByNetwork;
  if (!segmented) {
    // Unknown report values fall back to Simple, and the whole report goes on one sheet.
    if (report != TImReport::Complete && report != TImReport::Extended) report = TImReport::Simple;
    return {{"Sheet1", BuildImGrid(results, report, progress)}};
  }
  const TExportGrid grid = BuildImGrid(results, report, progress);
  std::vector<TWorkbookSheet> sheets;
  sheets.push_back({GetCatalogText(msg::All), grid});
  std::vector<std::string> words;
  // Scans rows from 3 on; the distinct non-empty words of column 2, in first-seen order, each
  // become one sheet after the "All" sheet.
  for (std::size_t r = 3; r < grid.RowCount(); ++r) {
    const std::string &word = grid.Cell(2, r);
    if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  for (const auto &word : words) {
    TExportGrid sheet = grid;
    // Deleting from the last row upward keeps the indices still to visit valid; rows 0 to 2 are
    // always kept.
    for (std::size_t r = sheet.RowCount(); r-- > 3;)
      if (sheet.Cell(2, r) != word) sheet.DeleteRow(r);
    // Each network sheet drops column 2, whose word the sheet's name already carries.
    sheet.DeleteColumn(2);
    sheets.push_back({word, std::move(sheet)});
  }
  return sheets;
}

std::vector<TWorkbookSheet> SimpleImWorkbookSheets(const TImResults &results, TExportProgress *progress) {
  TExportGrid grid = BuildImGrid(results, TImReport::Complete, progress);
  // Starts from the Complete grid, removes the first three rows and column 0, then removes every
  // column past the second, leaving two.
  for (int i = 0; i < 3; ++i) grid.DeleteRow(0);
  grid.DeleteColumn(0);
  while (grid.ColumnCount() > 2) grid.DeleteColumn(2);
  // The empty row that closed the report.
  if (grid.RowCount() > 0) grid.DeleteRow(grid.RowCount() - 1);
  return {{"Sheet1", std::move(grid)}};
}

std::vector<TWorkbookSheet> SiteWorkbookSheets(const TSiteList &sites, TExportProgress *progress) {
  return {{"Sheet1", BuildSiteGrid(sites, progress)}};
}

TExportResult WriteExportFile(const std::string &path, std::string_view bytes) {
  const TFileReplaceResult written = ReplaceFileContents(path, bytes);
  // Success and the system error are copied from the replacement result.
  return {written.Ok(), written.SystemError};
}

TExportResult WriteTextExportFile(const std::string &path, std::string_view text, bool byteOrderMark) {
  if (!byteOrderMark) return WriteExportFile(path, text);
  // kUtf8ByteOrderMark goes in front of the text; the text itself is unchanged.
  std::string marked(kUtf8ByteOrderMark);
  marked += text;
  return WriteExportFile(path, marked);
}

TExportResult WriteWorkbook(const std::string &path, const std::vector<TWorkbookSheet> &sheets,
                            TExportProgress *progress) {
  std::size_t rows = 0;
  // Rows of all sheets are summed, so the whole workbook is one progress pass.
  for (const auto &sheet : sheets) rows += sheet.Grid.RowCount();
  // The workbook is written to the temporary path; ReplaceFileWith receives the lambda's bool,
  // which is true only when every write and the close succeed.
  const TFileReplaceResult written = ReplaceFileWith(path, [&sheets, rows, progress](const std::string &temp) {
    BeginExportPass(progress, rows);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(temp.c_str(), &options);
    if (workbook == nullptr) return false;
    lxw_format *text = workbook_add_format(workbook);
    // A text number format ("@"), applied to column 4 below.
    format_set_num_format(text, "@");
    bool ok = true;
    for (const auto &sheet : sheets) {
      lxw_worksheet *worksheet = workbook_add_worksheet(workbook, sheet.Name.c_str());
      if (worksheet == nullptr) {
        ok = false;
        break;
      }
      // Column 4 (the pages of the site report) stays text, never a date.
      worksheet_set_column(worksheet, 4, 4, LXW_DEF_COL_WIDTH, text);
      for (std::size_t r = 0; r < sheet.Grid.RowCount() && ok; ++r) {
        StepExport(progress);
        for (std::size_t c = 0; c < sheet.Grid.ColumnCount(); ++c) {
          const std::string &cell = sheet.Grid.Cell(c, r);
          if (cell.empty()) continue;
          // Each cell is written as a string after CellText cuts it to the workbook limit; only
          // column 4 gets the text format.
          const lxw_error error = worksheet_write_string(worksheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                         CellText(cell).c_str(), c == 4 ? text : nullptr);
          // The first failed write stops this sheet and every later one, but the workbook is still
          // closed below.
          if (error != LXW_NO_ERROR) {
            ok = false;
            break;
          }
        }
      }
    }
    // Closing is when libxlsxwriter writes the file, so its result counts as much as the cell
    // writes.
    const bool closed = workbook_close(workbook) == LXW_NO_ERROR;
    EndExportPass(progress);
    return closed && ok;
  });
  return {written.Ok(), written.SystemError};
}

std::optional<TExportFormat> ExportFormatByName(std::string_view name) {
  struct Entry {
    std::string_view Name;
    TExportFormat Format;
  };
  static constexpr Entry kEntries[] = {
      {"txt", TExportFormat::Text},       {"csv", TExportFormat::Csv},   {"csv-semicolon", TExportFormat::CsvSemicolon},
      {"html", TExportFormat::Html},      {"printer", TExportFormat::Printer}, {"binary", TExportFormat::Binary},
      {"xlsx", TExportFormat::Xlsx},      {"xml", TExportFormat::Xml},   {"jsonl", TExportFormat::JsonLines},
  };
  // Names match without regard to ASCII case: "CSV" gives Csv and "JSONL" gives JsonLines.
  for (const auto &entry : kEntries)
    if (EqualsNoCaseAscii(entry.Name, name)) return entry.Format;
  return std::nullopt;
}

std::optional<TExportFormat> ExportFormatOfPath(std::string_view path) {
  // Only '/' separates directories, so the extension comes from the last path component:
  // "out.v2/list" has none, while "list.tar.HTML" gives Html.
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string extension = LowerAsciiText(name.substr(dot + 1));
  if (extension == "txt") return TExportFormat::Text;
  if (extension == "csv") return TExportFormat::Csv;
  if (extension == "htm" || extension == "html") return TExportFormat::Html;
  if (extension == "prn") return TExportFormat::Printer;
  if (extension == "bin") return TExportFormat::Binary;
  // Both "xls" and "xlsx" map to the xlsx workbook. No extension maps to CsvSemicolon, which only
  // a name selects.
  if (extension == "xlsx" || extension == "xls") return TExportFormat::Xlsx;
  if (extension == "xml") return TExportFormat::Xml;
  if (extension == "jsonl") return TExportFormat::JsonLines;
  return std::nullopt;
}

TExportResult ExportToFile(const std::string &path, TExportFormat format, bool ims, const TImResults &results,
                           const TSiteList &sites, const THTFTemplateList &templates, bool byteOrderMark) {
  auto withTemplate = [&](std::size_t index) {
    const THTFTemplate *layout = templates.Layout(index);
    // When the list has no template at `index`, the built-in at the same index is used; the
    // fallback list is built on every call.
    const THTFTemplate fallback = BuiltInHTFTemplates()[index];
    if (layout == nullptr) layout = &fallback;
    // IM results always use the Complete report here.
    return WriteTextExportFile(
        path, ims ? ImTemplateExport(results, TImReport::Complete, *layout) : SiteTemplateExport(sites, *layout),
        byteOrderMark);
  };
  switch (format) {
    case TExportFormat::Text:
      return WriteTextExportFile(path, ims ? ImTextExport(results) : SiteTextExport(sites), byteOrderMark);
    case TExportFormat::Csv: return withTemplate(kHTFCommaSeparated);
    case TExportFormat::CsvSemicolon: return withTemplate(kHTFSemicolonSeparated);
    case TExportFormat::Html: return withTemplate(kHTFHtmlTable);
    case TExportFormat::Printer: return withTemplate(kHTFPrinter);
    case TExportFormat::Binary: return withTemplate(kHTFBinary);
    case TExportFormat::Xlsx:
      // IM workbooks are always split by network: one sheet per network after "All".
      return WriteWorkbook(path, ims ? ImWorkbookSheets(results, TImReport::CompleteByNetwork) : SiteWorkbookSheets(sites));
    case TExportFormat::Xml: return WriteExportFile(path, ims ? ImXmlExport(results) : SiteXmlExport(sites));
    case TExportFormat::JsonLines:
      return WriteExportFile(path, ims ? ImJsonLinesExport(results) : SiteJsonLinesExport(sites));
  }
  // Reached only for a value outside the listed formats; it reports failure with system error 0.
  return {false, 0};
}

}  // namespace skimbolt
