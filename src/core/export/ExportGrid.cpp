/*
 * Builds the text grids the exports write, from the identifier results and the site list. The
 * report builders measure each column in characters while they collect rows, then lay the data
 * into a grid framed by empty border rows and columns, with the headings in row 1. WithoutBorder
 * strips that frame so the headings land in row 0. The XML builders fill unframed grids, one row
 * per record. Each builder makes one progress pass when given a progress object, stepping once per
 * source row.
 */
#include "export/ExportGrid.h"

#include <algorithm>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/SiteList.h"
#include "export/ExportProgress.h"
#include "text/Utf8Text.h"
#include "text/PlainText.h"

namespace skimbolt {
namespace {

std::string Heading(int id) { return GetCatalogText(id); }

// Column widths count characters, as the template writer pads them.
std::int32_t Length(const std::string &text) { return static_cast<std::int32_t>(Utf8CharCount(text)); }

std::string SourcesShown(const std::string &sources) { return ReplaceEachOccurrence(sources, "|", " - "); }

}  // namespace

TExportGrid::TExportGrid(std::size_t columns, std::size_t rows)
    : columns_(columns), cells_(rows, std::vector<std::string>(columns)) {}

// New cells are padded with empty strings, and surplus trailing cells are dropped, in every row;
// Widths is left as it is.
void TExportGrid::SetColumnCount(std::size_t columns) {
  columns_ = columns;
  for (auto &row : cells_) row.resize(columns);
}

void TExportGrid::DeleteRow(std::size_t row) {
  if (row < cells_.size()) cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(row));
}

// An index past the last column is ignored. Widths is not touched, so callers trim it themselves,
// as the Simple branch of BuildImGrid does.
void TExportGrid::DeleteColumn(std::size_t column) {
  if (column >= columns_) return;
  for (auto &row : cells_) row.erase(row.begin() + static_cast<std::ptrdiff_t>(column));
  --columns_;
}

std::vector<std::string> ImReportHeadings() { return {Heading(msg::Name), Heading(msg::Type), Heading(msg::SourceS)}; }

std::vector<std::string> SiteReportHeadings() {
  std::vector<std::string> headings;
  // The site columns are consecutive ids, the scanned page's excepted.
  for (int id = msg::WebSiteColumn; id <= msg::ProgressColumn; ++id) headings.push_back(Heading(id));
  // The scanned-page column stands before the progress column.
  headings.insert(headings.end() - 1, Heading(msg::ScannedPage));
  return headings;
}

// Rows are collected first because the column count is known only after every identifier is seen:
// the row with the most sources sets sourceColumns for the whole grid.
TExportGrid BuildImGrid(const TImResults &results, TImReport report, TExportProgress *progress) {
  const bool extended = report == TImReport::Extended || report == TImReport::ExtendedByNetwork;
  const auto headings = ImReportHeadings();
  std::vector<std::vector<std::string>> rows;
  std::size_t sourceColumns = 1;
  std::vector<std::int32_t> widths = {Length(headings[0]), Length(headings[1]), Length(headings[2])};
  BeginExportPass(progress, results.Count());
  for (std::size_t i = 0; i < results.Count(); ++i) {
    StepExport(progress);
    const TImRow &im = results.Row(i);
    const std::string scheme = ImSchemeWord(im.Network);
    const TStringList sources = SplitByChar(im.Sources, '|');
    widths[0] = std::max(widths[0], Length(im.Identifier));
    widths[1] = std::max(widths[1], Length(scheme));
    // An identifier with sources a|b becomes two rows, (id, scheme, a) and (id, scheme, b), and
    // sourceColumns stays 1.
    if (extended) {
      for (const auto &source : sources) {
        rows.push_back({im.Identifier, scheme, source});
        widths[2] = std::max(widths[2], Length(source));
      }
    } else {
      std::vector<std::string> row = {im.Identifier, scheme};
      row.insert(row.end(), sources.begin(), sources.end());
      sourceColumns = std::max(sourceColumns, sources.size());
      // This width comes from the sources joined by " - ", not from the widest single source.
      widths[2] = std::max(widths[2], Length(SourcesShown(im.Sources)));
      rows.push_back(std::move(row));
    }
  }
  const std::size_t dataColumns = 2 + sourceColumns;
  // Two border columns and four frame rows are added. For example, 5 identifiers with at most 2
  // sources give 6 columns and 9 rows, with data in rows 3 to 7.
  TExportGrid grid(dataColumns + 2, rows.size() + 4);
  // Only three headings exist, so in the complete form the source heading stands over the first
  // source column only.
  for (std::size_t c = 0; c < headings.size(); ++c) grid.Cell(1 + c, 1) = headings[c];
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) grid.Cell(1 + c, 3 + r) = rows[r][c];
  grid.Widths = widths;
  // Column 3 is deleted until four columns are left. Border, id, scheme, s1, s2, border becomes
  // border, id, scheme, border, and Widths drops the source entry.
  if (report == TImReport::Simple) {
    while (grid.ColumnCount() > 4) grid.DeleteColumn(3);
    grid.Widths.resize(2);
  }
  EndExportPass(progress);
  return grid;
}

// The caption goes to column 1 and the sub-items to the columns after it. Widths are remeasured
// across every heading column for each row, so an empty cell keeps the heading's width.
TExportGrid BuildSiteGrid(const TSiteList &sites, TExportProgress *progress) {
  const auto headings = SiteReportHeadings();
  TExportGrid grid(headings.size() + 2, sites.Count() + 4);
  grid.Widths.assign(headings.size(), 0);
  for (std::size_t c = 0; c < headings.size(); ++c) {
    grid.Cell(1 + c, 1) = headings[c];
    grid.Widths[c] = Length(headings[c]);
  }
  BeginExportPass(progress, sites.Count());
  for (std::size_t r = 0; r < sites.Count(); ++r) {
    StepExport(progress);
    const TSiteRow &row = sites.Row(r);
    grid.Cell(1, 3 + r) = row.Caption;
    for (std::size_t c = 0; c < row.SubItems.size(); ++c) grid.Cell(2 + c, 3 + r) = row.SubItems[c];
    for (std::size_t c = 0; c < headings.size(); ++c)
      grid.Widths[c] = std::max(grid.Widths[c], Length(grid.Cell(1 + c, 3 + r)));
  }
  EndExportPass(progress);
  return grid;
}

// Rows are deleted from the bottom up, so that rows 2 and 0 are still the spacer and the top
// border when their turn comes; the last column likewise goes before column 0. Grids too small for
// the frame come back unchanged.
TExportGrid WithoutBorder(const TExportGrid &grid) {
  TExportGrid out = grid;
  if (out.RowCount() < 4 || out.ColumnCount() < 2) return out;
  out.DeleteRow(out.RowCount() - 1);
  out.DeleteRow(2);
  out.DeleteRow(0);
  out.DeleteColumn(out.ColumnCount() - 1);
  out.DeleteColumn(0);
  return out;
}

// Row i is result i. In the sources cell each source sits on its own line after a leading break,
// so a|b gives \r\n<Source>a</Source>\r\n<Source>b</Source>\r\n.
TExportGrid BuildImXmlGrid(const TImResults &results, TExportProgress *progress) {
  TExportGrid grid(3, results.Count());
  BeginExportPass(progress, results.Count());
  for (std::size_t i = 0; i < results.Count(); ++i) {
    StepExport(progress);
    const TImRow &im = results.Row(i);
    grid.Cell(0, i) = im.Identifier;
    grid.Cell(1, i) = ImSchemeWord(im.Network);
    std::string sources = "\r\n";
    for (const auto &source : SplitByChar(im.Sources, '|')) sources += "<Source>" + source + "</Source>\r\n";
    grid.Cell(2, i) = sources;
  }
  EndExportPass(progress);
  return grid;
}

// The caption takes column 0 and the sub-items the kSiteRowSubItems columns after it; row r is
// site r.
TExportGrid BuildSiteXmlGrid(const TSiteList &sites, TExportProgress *progress) {
  TExportGrid grid(1 + kSiteRowSubItems, sites.Count());
  BeginExportPass(progress, sites.Count());
  for (std::size_t r = 0; r < sites.Count(); ++r) {
    StepExport(progress);
    const TSiteRow &row = sites.Row(r);
    grid.Cell(0, r) = row.Caption;
    for (std::size_t c = 0; c < row.SubItems.size(); ++c) grid.Cell(1 + c, r) = row.SubItems[c];
  }
  EndExportPass(progress);
  return grid;
}

}  // namespace skimbolt
