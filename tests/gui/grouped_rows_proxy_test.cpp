// The grouping proxy of the result views: rows appended to the source are
// placed in their group in place (the live path), and whatever sequence of
// appends, group changes, removals and resets the source goes through, the
// grouping shown is the one built from scratch over the same rows.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GuiTestEnvironment.h"
#include "models/GroupedRowsProxy.h"

using namespace skimbolt::gui;

namespace {

constexpr int kGroupRole = Qt::UserRole + 7;

QString GroupCaption(int group, int rows) { return QStringLiteral("group %1 (%2)").arg(group).arg(rows); }

void Append(QStandardItemModel &source, const QString &text, int group) {
  auto *item = new QStandardItem(text);
  item->setData(group, kGroupRole);
  source.appendRow(item);
}

// What a proxy shows: each top-level row's text with the texts of the rows
// under it.
using TShown = std::vector<std::pair<QString, std::vector<QString>>>;

TShown Shown(const QAbstractItemModel &model) {
  TShown shown;
  for (int top = 0; top < model.rowCount(); ++top) {
    const QModelIndex header = model.index(top, 0);
    std::vector<QString> children;
    for (int row = 0; row < model.rowCount(header); ++row) children.push_back(model.index(row, 0, header).data().toString());
    shown.push_back({header.data().toString(), children});
  }
  return shown;
}

// The plain definition: groups in ascending number, rows in source order.
TShown Expected(const QStandardItemModel &source) {
  std::map<int, std::vector<QString>> groups;
  for (int row = 0; row < source.rowCount(); ++row)
    groups[std::max(0, source.item(row)->data(kGroupRole).toInt())].push_back(source.item(row)->text());
  TShown shown;
  for (auto &[group, rows] : groups) shown.push_back({GroupCaption(group, static_cast<int>(rows.size())), rows});
  return shown;
}

// Every source row maps to a row under its group's header and back.
void ExpectRoundTrips(const TGroupedRowsProxy &proxy, const QStandardItemModel &source) {
  for (int row = 0; row < source.rowCount(); ++row) {
    const QModelIndex from = source.index(row, 0);
    const QModelIndex shown = proxy.mapFromSource(from);
    ASSERT_TRUE(shown.isValid()) << row;
    EXPECT_EQ(proxy.mapToSource(shown), from) << row;
    EXPECT_TRUE(proxy.IsGroupHeader(shown.parent()));
    EXPECT_EQ(proxy.GroupOf(shown.parent()), std::max(0, from.data(kGroupRole).toInt()));
    EXPECT_FALSE(proxy.IsGroupHeader(shown));
  }
}

TEST(GroupedRowsProxy, FlatOrGroupedAndHeadersAreNotSelectable) {
  QStandardItemModel source;
  Append(source, QStringLiteral("a"), 3);
  Append(source, QStringLiteral("b"), 1);
  Append(source, QStringLiteral("c"), 3);
  TGroupedRowsProxy proxy(kGroupRole, &GroupCaption);
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  proxy.setSourceModel(&source);
  // Flat: the source as it is.
  EXPECT_EQ(Shown(proxy), (TShown{{QStringLiteral("a"), {}}, {QStringLiteral("b"), {}}, {QStringLiteral("c"), {}}}));
  EXPECT_EQ(proxy.mapToSource(proxy.index(2, 0)), source.index(2, 0));
  // Grouped: headers in ascending group number, rows in source order.
  proxy.SetGrouped(true);
  EXPECT_EQ(Shown(proxy), Expected(source));
  EXPECT_EQ(Shown(proxy)[1].second, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
  const QModelIndex header = proxy.index(0, 0);
  EXPECT_TRUE(proxy.IsGroupHeader(header));
  EXPECT_FALSE(proxy.flags(header).testFlag(Qt::ItemIsSelectable));
  EXPECT_FALSE(proxy.mapToSource(header).isValid());
  EXPECT_TRUE(proxy.flags(proxy.index(0, 0, header)).testFlag(Qt::ItemIsSelectable));
  ExpectRoundTrips(proxy, source);
  // Back to flat.
  proxy.SetGrouped(false);
  EXPECT_EQ(proxy.rowCount(), 3);
  EXPECT_FALSE(proxy.hasChildren(proxy.index(0, 0)));
}

TEST(GroupedRowsProxy, LiveAppendsKeepTheSelectionOfAnotherRow) {
  QStandardItemModel source;
  Append(source, QStringLiteral("x1"), 4);
  Append(source, QStringLiteral("x2"), 4);
  TGroupedRowsProxy proxy(kGroupRole, &GroupCaption);
  proxy.setSourceModel(&source);
  proxy.SetGrouped(true);
  QItemSelectionModel selection(&proxy);
  const QModelIndex chosen = proxy.mapFromSource(source.index(1, 0));
  selection.select(chosen, QItemSelectionModel::ClearAndSelect);
  const QPersistentModelIndex kept(chosen);
  int resets = 0;
  QObject::connect(&proxy, &QAbstractItemModel::modelReset, [&] { ++resets; });
  // A new group before it, a row in its own group, a new group after it.
  Append(source, QStringLiteral("y"), 1);
  Append(source, QStringLiteral("x3"), 4);
  Append(source, QStringLiteral("z"), 6);
  EXPECT_EQ(resets, 0);  // appends are placed in place
  EXPECT_EQ(Shown(proxy), Expected(source));
  ASSERT_TRUE(kept.isValid());
  EXPECT_EQ(proxy.mapToSource(kept), source.index(1, 0));
  EXPECT_TRUE(selection.isSelected(kept));
  EXPECT_EQ(selection.selectedIndexes().size(), 1);
  // A header shows its row count as rows arrive.
  EXPECT_EQ(proxy.index(1, 0).data().toString(), GroupCaption(4, 3));
}

TEST(GroupedRowsProxy, AnySequenceOfChangesShowsTheGroupingBuiltFromScratch) {
  for (unsigned seed : {1u, 7u, 42u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    QStandardItemModel source;
    TGroupedRowsProxy live(kGroupRole, &GroupCaption);
    QAbstractItemModelTester tester(&live, QAbstractItemModelTester::FailureReportingMode::Fatal);
    live.setSourceModel(&source);
    live.SetGrouped(true);
    int made = 0;
    for (int step = 0; step < 200; ++step) {
      const int what = draw(20);
      if (what < 12) {
        Append(source, QStringLiteral("r%1").arg(made++), draw(6));
      } else if (what < 14) {
        // Several rows at once, their group set afterwards.
        const int first = source.rowCount();
        source.insertRows(first, 2);
        for (int r = first; r < first + 2; ++r) {
          source.setItem(r, new QStandardItem(QStringLiteral("r%1").arg(made++)));
          source.item(r)->setData(draw(6), kGroupRole);
        }
      } else if (what < 17 && source.rowCount() > 0) {
        source.item(draw(source.rowCount()))->setData(draw(6), kGroupRole);
      } else if (what < 19 && source.rowCount() > 0) {
        source.removeRow(draw(source.rowCount()));
      } else if (what == 19 && draw(4) == 0) {
        source.removeRows(0, source.rowCount());
      }
      TGroupedRowsProxy fresh(kGroupRole, &GroupCaption);
      fresh.setSourceModel(&source);
      fresh.SetGrouped(true);
      ASSERT_EQ(Shown(live), Shown(fresh)) << "step " << step;
      ASSERT_EQ(Shown(live), Expected(source)) << "step " << step;
    }
    ExpectRoundTrips(live, source);
  }
}

}  // namespace
