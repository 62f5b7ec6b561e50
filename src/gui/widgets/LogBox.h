#pragma once
// The log box: lines appended at the bottom, the last one selected and
// scrolled into view, a fixed font. It keeps at most kMaxLines lines (the
// oldest go first) so that a long walk at the detail level cannot exhaust
// memory or slow the window down. Scrolling is done once per burst of lines.
// Main thread; it is the log sink of the walkers.

#include <QAbstractListModel>
#include <QListView>

#include <deque>

#include "crawl/LogSink.h"

namespace skimbolt::gui {

class TLogModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  void Append(const QString &line, std::size_t cap);
  void Clear();
  const std::deque<QString> &Lines() const { return lines_; }

 private:
  std::deque<QString> lines_;
};

class TLogBox final : public QListView, public ILogSink {
  Q_OBJECT
 public:
  static constexpr std::size_t kMaxLines = 50000;

  explicit TLogBox(QWidget *parent = nullptr);

  void AppendLogLine(std::string_view line) override;
  void ClearLog();
  std::size_t LineCount() const { return model_->Lines().size(); }
  QString Line(std::size_t index) const { return model_->Lines().at(index); }
  // Colours: the pager's tab colours, or black with silver text.
  void SetColours(const QColor &background, const QColor &text);

 private:
  void ScrollToLast();

  TLogModel *model_;
  bool scrollPending_ = false;
};

}  // namespace skimbolt::gui
