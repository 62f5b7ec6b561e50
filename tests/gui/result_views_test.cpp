// The main window's result views: the identifier view grouped by messenger
// network while "GroupedViews" is on, following the option when it is
// changed in the options dialog; the site view's last column kept in reach
// of a narrow window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <string>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "models/ImListModel.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::WaitFor;

namespace {

class ResultViewsTest : public guitest::TMainWindowFixture {
 protected:
  void Configure(TOptions &o) override {
    TMainWindowFixture::Configure(o);
    o.SetParameter("GroupedViews", true);
  }
  // Ticks or unticks "group items in list views" in the options dialog and
  // presses OK.
  void SetGroupingThroughTheDialog(bool on) {
    TModalScript script;
    script.Then([on](QWidget &d) {
      auto *box = d.findChild<QCheckBox *>(QStringLiteral("GroupedViews"));
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(box->isEnabled());
      box->setChecked(on);
      Click(d, "OkButton");
    });
    window->Action(TAction::Option)->trigger();
    EXPECT_TRUE(script.Done());
  }
};

TEST_F(ResultViewsTest, IdentifiersAreGroupedByNetworkAsTheOptionSays) {
  TImResults &ims = engine->Ims();
  ims.RecordIm("first.contact", "http://127.0.0.2/a", TImNetwork::Skype);
  ims.RecordIm("someone@jabber.example.org", "http://127.0.0.2/b", TImNetwork::Xmpp);
  ims.RecordIm("second.contact", "http://127.0.0.2/c", TImNetwork::Skype);
  QAbstractItemModel *shown = window->ImView()->model();
  // Networks in their number order, each header with its count; the rows in
  // the order they were found.
  ASSERT_EQ(shown->rowCount(), 2);
  const QModelIndex xmpp = shown->index(0, 0), skype = shown->index(1, 0);
  EXPECT_EQ(xmpp.data().toString(), NetworkGroupCaption(1, 1));
  EXPECT_EQ(skype.data().toString(), NetworkGroupCaption(3, 2));
  EXPECT_TRUE(skype.data().toString().startsWith(QStringLiteral("Skype")));
  ASSERT_EQ(shown->rowCount(skype), 2);
  EXPECT_EQ(shown->index(0, 0, skype).data().toString(), QStringLiteral("first.contact"));
  EXPECT_EQ(shown->index(1, 0, skype).data().toString(), QStringLiteral("second.contact"));
  EXPECT_TRUE(window->ImView()->isExpanded(skype));
  // A row of a network not seen yet opens its own group, in number order, open.
  ims.RecordIm("12345", "http://127.0.0.2/d", TImNetwork::Icq);
  ASSERT_EQ(shown->rowCount(), 3);
  EXPECT_EQ(shown->index(2, 0).data().toString(), NetworkGroupCaption(6, 1));
  EXPECT_TRUE(window->ImView()->isExpanded(shown->index(2, 0)));
  // A source found again changes no grouping.
  ims.RecordIm("FIRST.contact", "http://127.0.0.2/e", TImNetwork::Skype);
  EXPECT_EQ(shown->rowCount(shown->index(1, 0)), 2);
  EXPECT_EQ(shown->index(0, 0, shown->index(1, 0)).data(TImListModel::kSourcesRole).toString(),
            QStringLiteral("http://127.0.0.2/a|http://127.0.0.2/e"));

  // Unticked in the options dialog: the open view turns plain at once.
  SetGroupingThroughTheDialog(false);
  EXPECT_FALSE(engine->Options().GetBool("GroupedViews"));
  ASSERT_EQ(shown->rowCount(), 4);
  for (int row = 0; row < 4; ++row) EXPECT_FALSE(shown->hasChildren(shown->index(row, 0)));
  EXPECT_EQ(shown->index(1, 0).data().toString(), QStringLiteral("someone@jabber.example.org"));
  // Ticked again: grouped again.
  SetGroupingThroughTheDialog(true);
  EXPECT_EQ(shown->rowCount(), 3);
  EXPECT_TRUE(window->ImView()->isExpanded(shown->index(0, 0)));
  // A new session empties every group.
  window->StartNewSession();
  EXPECT_EQ(shown->rowCount(), 0);
}

TEST_F(ResultViewsTest, TheSiteViewsLastColumnStaysWithinReach) {
  QTreeView *view = window->SiteReportView();
  QHeaderView *header = view->header();
  const int last = header->count() - 1;
  ASSERT_EQ(last, 9);  // "Progress"
  for (int width : {800, 1150, 1400, 1900}) {
    SCOPED_TRACE(width);
    window->resize(width, 760);
    WaitFor([&] { return window->width() == width; }, std::chrono::milliseconds(500));
    QCoreApplication::processEvents();
    const int viewport = view->viewport()->width();
    // The column is never squeezed below a readable width...
    EXPECT_GE(header->sectionSize(last), 150);
    // ...and the view scrolls far enough to show all of it.
    EXPECT_EQ(header->length() - view->horizontalScrollBar()->maximum(), viewport);
    if (header->length() <= viewport) {
      // Room enough: it fills the rest of the view, no scrolling.
      EXPECT_EQ(header->length(), viewport);
      EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    }
  }
  // A column widened by the user takes room from the progress column first.
  window->resize(1900, 760);
  WaitFor([&] { return window->width() == 1900; }, std::chrono::milliseconds(500));
  QCoreApplication::processEvents();
  ASSERT_GT(header->sectionSize(last), 250);  // the wide window leaves it room
  const int progressBefore = header->sectionSize(last);
  header->resizeSection(0, header->sectionSize(0) + 100);
  EXPECT_EQ(header->sectionSize(last), std::max(150, progressBefore - 100));
}

}  // namespace
