// What grouping the identifier view by network costs while identifiers come
// in: the desktop program's identifier model under the grouping proxy and a
// tree view (offscreen unless a display is chosen), fed N identifiers spread
// over the eight networks, plain and grouped. For each: the time to record
// them all with the view following (the view repaints every 200 rows), the
// mean and the longest single append; then the time one full regrouping of
// all rows takes (what every append would cost without the live path).
//
//   bench_im_view_grouping [identifiers, default 50000]

#include <QApplication>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "analysis/im/ImResults.h"
#include "DesktopBench.h"
#include "models/GroupedRowsProxy.h"
#include "models/ImListModel.h"

using namespace skimbolt;
using namespace skimbolt::gui;

namespace {

using TClock = std::chrono::steady_clock;

double Millis(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Run(bool grouped, int count) {
  TImResults ims;
  TImListModel model(ims);
  TGroupedRowsProxy proxy(TImListModel::kNetworkRole, &NetworkGroupCaption);
  proxy.setSourceModel(&model);
  proxy.SetGrouped(grouped);
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setModel(&proxy);
  QObject::connect(&proxy, &QAbstractItemModel::rowsInserted, &view, [&](const QModelIndex &parent, int first, int last) {
    if (parent.isValid()) return;
    for (int row = first; row <= last; ++row) view.expand(proxy.index(row, 0));
  });
  view.resize(400, 700);
  view.show();
  QApplication::processEvents();

  std::mt19937 random(12345);
  double longest = 0;
  const auto begin = TClock::now();
  for (int i = 0; i < count; ++i) {
    const auto network = static_cast<TImNetwork>(random() % 8);
    const std::string id = "contact" + std::to_string(i) + "@example.org";
    const auto before = TClock::now();
    ims.RecordIm(id, "http://127.0.0.2/page", network);
    longest = std::max(longest, Millis(TClock::now() - before));
    if (i % 200 == 199) QApplication::processEvents();
  }
  QApplication::processEvents();
  const double total = Millis(TClock::now() - begin);
  std::printf("%-8s %d rows shown in %d top rows: %.0f ms in all, %.1f us per row, longest append %.2f ms\n",
              grouped ? "grouped" : "plain", count, proxy.rowCount(), total, total * 1000.0 / count, longest);
  if (grouped) {
    const auto before = TClock::now();
    proxy.SetGrouped(false);
    proxy.SetGrouped(true);
    QApplication::processEvents();
    std::printf("         one full regrouping of %d rows (and the view's reset): %.1f ms\n", count,
                Millis(TClock::now() - before));
  }
}

}  // namespace

int main(int argc, char **argv) {
  bench::PrepareDesktopQt();
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  Run(false, count);
  Run(true, count);
  return 0;
}
