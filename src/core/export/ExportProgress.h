#pragma once
// The progress of one export, for the status bar: every pass over the rows
// (building a grid, writing a file) advances the counter once per row. An
// export of one pass runs from 0 to 100; an export that builds its grid and
// then writes it runs to 200, the grid from 0 to 100 and the writing from 100
// to 200. Main thread; the listener runs inside the export's own loops.

#include <cstddef>
#include <functional>

namespace skimbolt {

class TExportProgress {
 public:
  // `position` within 0..`maximum`; `maximum` is 100 times the pass count.
  using TListener = std::function<void(double position, double maximum)>;

  // Range of one pass.
  static constexpr double kPassSpan = 100.0;

  explicit TExportProgress(TListener listener = {}, int passes = 1);

  // Starts the next pass over `rows` rows (an empty pass counts as done).
  void BeginPass(std::size_t rows);
  // One row of the current pass is done.
  void Step();
  // The current pass is done, whatever its rows said.
  void EndPass();

  double Position() const noexcept { return position_; }
  double Maximum() const noexcept { return maximum_; }

 private:
  void Report();

  TListener listener_;
  double maximum_;
  double passStart_ = 0;  // where the current pass began
  double step_ = 0;       // one row's share of the pass
  double position_ = 0;
  int passesBegun_ = 0;
};

// Null-tolerant forms for the builders whose progress is optional.
inline void BeginExportPass(TExportProgress *progress, std::size_t rows) {
  if (progress != nullptr) progress->BeginPass(rows);
}
inline void StepExport(TExportProgress *progress) {
  if (progress != nullptr) progress->Step();
}
inline void EndExportPass(TExportProgress *progress) {
  if (progress != nullptr) progress->EndPass();
}

}  // namespace skimbolt
