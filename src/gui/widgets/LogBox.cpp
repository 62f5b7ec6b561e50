#include "widgets/LogBox.h"

#include <QFontDatabase>
#include <QTimer>

#include "language/GuiText.h"
#include "text/AnsiText.h"

namespace skimbolt::gui {

int TLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : static_cast<int>(lines_.size()); }

QVariant TLogModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= lines_.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return lines_[static_cast<std::size_t>(index.row())];
  return {};
}

void TLogModel::Append(const QString &line, std::size_t cap) {
  if (cap > 0 && lines_.size() >= cap) {
    beginRemoveRows({}, 0, 0);
    lines_.pop_front();
    endRemoveRows();
  }
  const int row = static_cast<int>(lines_.size());
  beginInsertRows({}, row, row);
  lines_.push_back(line);
  endInsertRows();
}

void TLogModel::Clear() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

TLogBox::TLogBox(QWidget *parent) : QListView(parent), model_(new TLogModel(this)) {
  setObjectName(QStringLiteral("LogBox"));
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMinimumHeight(100);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(8);
  setFont(font);
}

void TLogBox::AppendLogLine(std::string_view line) {
  // A line quotes addresses and headers read from pages beside catalog
  // words: every control character is shown as a visible escape.
  model_->Append(ToQ(EscapeControlChars(line)), kMaxLines);
  if (!scrollPending_) {
    scrollPending_ = true;
    QTimer::singleShot(0, this, [this] { ScrollToLast(); });
  }
}

void TLogBox::ScrollToLast() {
  scrollPending_ = false;
  const int last = model_->rowCount() - 1;
  if (last < 0) return;
  const QModelIndex index = model_->index(last);
  setCurrentIndex(index);
  scrollTo(index, QAbstractItemView::PositionAtBottom);
}

void TLogBox::ClearLog() { model_->Clear(); }

void TLogBox::SetColours(const QColor &background, const QColor &text) {
  QPalette p = palette();
  p.setColor(QPalette::Base, background);
  p.setColor(QPalette::Text, text);
  setPalette(p);
  // The program's style sheet is set again at every change of colour
  // scheme and re-polishes every widget; a rule of the box's own is the one
  // thing that re-polishing keeps, for the box and its viewport alike.
  setStyleSheet(QStringLiteral("QListView#LogBox { background: %1; color: %2; }").arg(background.name(), text.name()));
}

}  // namespace skimbolt::gui
