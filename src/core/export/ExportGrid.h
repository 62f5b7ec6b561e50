#pragma once
// The intermediate grids of the exports: rectangles of text cells (UTF-8)
// built from the identifier rows or the site rows.
//
// The report grids keep an empty border: row 0 and column 0 are empty, row 1
// holds the headings, row 2 is empty, data rows start at row 3, and one empty
// row and one empty column follow. Widths hold one width per data column.
// The XML grids have neither border nor headings. Main thread (they read
// the views' data); the grids themselves are plain values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skimbolt {

class TExportProgress;

class TImResults;
class TSiteList;

// The identifier reports, by the index of the report choice.
enum class TImReport : std::int32_t {
  Simple = 0,             // identifier and network
  Complete = 1,           // one row per identifier, one source per column
  Extended = 2,           // one row per identifier and source
  CompleteByNetwork = 3,  // the complete report, one sheet per network (workbooks)
  ExtendedByNetwork = 4,  // the extended report, one sheet per network (workbooks)
};

class TExportGrid {
 public:
  TExportGrid() = default;
  TExportGrid(std::size_t columns, std::size_t rows);

  std::size_t ColumnCount() const noexcept { return columns_; }
  std::size_t RowCount() const noexcept { return cells_.size(); }
  const std::string &Cell(std::size_t column, std::size_t row) const { return cells_.at(row).at(column); }
  std::string &Cell(std::size_t column, std::size_t row) { return cells_.at(row).at(column); }
  const std::vector<std::string> &Row(std::size_t row) const { return cells_.at(row); }

  void SetColumnCount(std::size_t columns);
  void AddRow() { cells_.emplace_back(columns_); }
  void DeleteRow(std::size_t row);
  void DeleteColumn(std::size_t column);

  // One width per data column of a report grid.
  std::vector<std::int32_t> Widths;

 private:
  std::size_t columns_ = 0;
  std::vector<std::vector<std::string>> cells_;
};

// Report grids with their border. Complete: identifier, scheme word, then one
// source per column; Extended: one row per (identifier, source); Simple: the
// complete grid without its source columns. The two network reports give the
// grid of their base report.
TExportGrid BuildImGrid(const TImResults &results, TImReport report, TExportProgress *progress = nullptr);
// The caption and the nine sub-items of every site row, under the ten column captions.
TExportGrid BuildSiteGrid(const TSiteList &sites, TExportProgress *progress = nullptr);
// The grid without its empty border: row 0 holds the headings, data follow.
TExportGrid WithoutBorder(const TExportGrid &grid);

// XML grids: identifier, scheme word, and the sources as "<Source>" elements
// each on its own line; or the caption and the nine sub-items of each site.
// Each builder makes one pass of `progress` (when given), a step per row.
TExportGrid BuildImXmlGrid(const TImResults &results, TExportProgress *progress = nullptr);
TExportGrid BuildSiteXmlGrid(const TSiteList &sites, TExportProgress *progress = nullptr);

// The headings of the identifier reports and of the site report, in the
// current language, as program text.
std::vector<std::string> ImReportHeadings();
std::vector<std::string> SiteReportHeadings();

}  // namespace skimbolt
