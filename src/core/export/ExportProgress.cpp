#include "export/ExportProgress.h"

#include <algorithm>

namespace skimbolt {

TExportProgress::TExportProgress(TListener listener, int passes)
    : listener_(std::move(listener)), maximum_(kPassSpan * std::max(passes, 1)) {}

void TExportProgress::BeginPass(std::size_t rows) {
  // A pass begun before the last one ended starts where the last one ends.
  passStart_ = std::min(kPassSpan * passesBegun_, maximum_ - kPassSpan);
  ++passesBegun_;
  position_ = passStart_;
  step_ = rows == 0 ? kPassSpan : kPassSpan / static_cast<double>(rows);
  Report();
}

void TExportProgress::Step() {
  position_ = std::min(position_ + step_, passStart_ + kPassSpan);
  Report();
}

void TExportProgress::EndPass() {
  position_ = passStart_ + kPassSpan;
  Report();
}

void TExportProgress::Report() {
  if (listener_) listener_(position_, maximum_);
}

}  // namespace skimbolt
