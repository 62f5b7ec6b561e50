// Site items, their row texts, the site list and the number formats of the rows.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "catalog/MessageCatalog.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/SiteRowFormat.h"
#include "crawl/SiteWalkerControl.h"

namespace skimbolt {
namespace {

// A site as the add-site operation leaves it: queued, never walked.
std::unique_ptr<TSiteItem> NewSite(const std::string &url) {
  auto item = std::make_unique<TSiteItem>();
  item->Capabilities = std::make_unique<TSiteWalkerCapabilities>();
  item->URL = url;
  item->SetState(ssQueued);
  // −1 marks a counter as never filled, and FormatCounter shows it as "?".
  item->LinksFound = item->PagesAdded = item->ItemsFound = -1;
  // The minimum starts at kNoResponseTime and the other two times at −1; the row shows all three
  // as "-".
  item->MinResponseTime = kNoResponseTime;
  item->MaxResponseTime = item->AvgResponseTime = -1;
  return item;
}

// Gives every figure a distinct value so the layout test can tell the columns apart.
void FillWalked(TSiteItem &item) {
  item.State = ssTerminated;
  // The detail starts with a space because it is appended straight onto a progress text.
  item.StatusDetail = " (detail)";
  item.LinksFound = 3;
  item.PagesAdded = 12;
  item.PagesScanned = 9;
  item.ItemsFound = 4;
  item.MinResponseTime = 5;
  item.AvgResponseTime = 17;
  item.MaxResponseTime = 40;
  item.PagesRejected = 2;
  item.ItemPagesRejected = 1;
  item.ItemsRejected = 6;
}

TEST(SiteRowFormat, NumbersAndSentinels) {
  struct Case {
    std::int32_t value;
    const char *counter;
    const char *time;
  };
  // A counter shows −1 as "?" and any other value as digits; a time shows any negative value or
  // the 32-bit maximum as "-" and the rest with an "ms" suffix.
  const Case cases[] = {
      {-1, "?", "-"},
      {0, "0", "0ms"},
      {7, "7", "7ms"},
      {-2, "-2", "-"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647", "-"},
      {std::numeric_limits<std::int32_t>::max() - 1, "2147483646", "2147483646ms"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(FormatCounter(c.value), c.counter) << c.value;
    EXPECT_EQ(FormatResponseTime(c.value), c.time) << c.value;
  }
  EXPECT_EQ(FormatLevel(255), "255");
}

TEST(SiteItem, NeverWalkedSiteRow) {
  TSiteList list;
  TSiteItem &item = list.Add(NewSite("http://a.example/"));
  const TSiteRow &row = list.Row(0);
  EXPECT_EQ(row.Caption, "http://a.example/");
  // Column order: level, links found, scanned / added, items found, minimum, mean and maximum
  // response time, page being scanned, progress.
  const std::vector<std::string> expected = {"0", "?", "0 / ?", "?", "-", "-", "-", "-", "queued"};
  EXPECT_EQ(std::vector<std::string>(row.SubItems.begin(), row.SubItems.end()), expected);
  EXPECT_EQ(row.ImageIndex, SiteStateCode(ssQueued));
  // Row and item point at each other: Data holds the item and ListItem holds the row.
  EXPECT_EQ(row.Data, &item);
  EXPECT_EQ(item.ListItem, &row);
}

TEST(SiteItem, ProgressTextByState) {
  SetCurrentLanguage(kEnglish);
  struct Case {
    int state;
    const char *progress;
    const char *scanned;
  };
  // Only the no-response state appends StatusDetail; a thread error reads the same as recycling,
  // and codes outside the enum such as 16 or 255 read "unknown".
  const Case cases[] = {
      {SiteStateCode(ssWalking), "walking", "http://a.example/p"},
      {SiteStateCode(ssPaused), "paused", "-"},
      {SiteStateCode(ssNoResponse), "inaccessible : no response (detail)", "-"},
      {SiteStateCode(ssHeaderInaccessible), "inaccessible header", "-"},
      {SiteStateCode(ssRootMediaRefused), "refused : option(s) on root media", "-"},
      {SiteStateCode(ssThreadError), "recycling", "-"},
      {SiteStateCode(ssRecycling), "recycling", "-"},
      {SiteStateCode(ssUnknown), "unknown", "-"},
      {16, "unknown", "-"},
      {255, "unknown", "-"},
  };
  for (const auto &c : cases) {
    TSiteItem item;
    FillWalked(item);
    item.State = static_cast<TSiteState>(c.state);
    // The URL passed to RowTexts fills column 7 only while walking; every other state shows "-".
    const TSiteRowTexts texts = item.RowTexts("http://a.example/p");
    EXPECT_EQ(texts.SubItems[8], c.progress) << c.state;
    EXPECT_EQ(texts.SubItems[7], c.scanned) << c.state;
  }
}

TEST(SiteItem, WalkedRowLayout) {
  TSiteItem item;
  FillWalked(item);
  item.Level = 2;
  item.URL = "http://b.example/x";
  // The state is terminated, so the URL passed in is not shown; times get the "ms" suffix and the
  // pages column reads 9 / 12.
  const TSiteRowTexts texts = item.RowTexts("ignored");
  EXPECT_EQ(texts.Caption, "http://b.example/x");
  const std::vector<std::string> expected = {"2", "3", "9 / 12", "4", "5ms", "17ms", "40ms", "-", "terminated"};
  EXPECT_EQ(std::vector<std::string>(texts.SubItems.begin(), texts.SubItems.end()), expected);
}

TEST(SiteItem, RequeuedSiteKeepsOldFiguresOnItsRowAndClearsTheItem) {
  TSiteList list;
  TSiteItem &item = list.Add(NewSite("http://a.example/"));
  FillWalked(item);
  item.State = ssNoResponse;
  // RewriteRow copies the filled figures into the row before the requeue, so the row keeps the
  // last walk's figures.
  item.RewriteRow("-");
  // With no walker, SetState(ssQueued) updates only the progress text and image on the row and
  // clears the item's figures to 0 and its times to −1, not to the −1 counters NewSite uses.
  item.SetState(ssQueued);
  const TSiteRow &row = list.Row(0);
  EXPECT_EQ(row.SubItems[2], "9 / 12");
  EXPECT_EQ(row.SubItems[4], "5ms");
  EXPECT_EQ(row.SubItems[8], "queued");
  EXPECT_EQ(row.ImageIndex, SiteStateCode(ssQueued));
  EXPECT_TRUE(item.StatusDetail.empty());
  EXPECT_EQ(item.MinResponseTime, -1);
  EXPECT_EQ(item.AvgResponseTime, -1);
  EXPECT_EQ(item.MaxResponseTime, -1);
  for (auto counter : {item.LinksFound, item.PagesAdded, item.PagesScanned, item.ItemsFound, item.PagesRejected,
                       item.ItemPagesRejected, item.ItemsRejected}) {
    EXPECT_EQ(counter, 0);
  }
}

TEST(SiteItem, SetStateOtherThanQueuedKeepsResultsAndShowsBareText) {
  TSiteList list;
  TSiteItem &item = list.Add(NewSite("http://a.example/"));
  FillWalked(item);
  // Any other state keeps StatusDetail and the counters, while the row's progress text leaves the
  // detail out.
  item.SetState(ssNoResponse);
  EXPECT_EQ(list.Row(0).SubItems[8], "inaccessible : no response");
  EXPECT_EQ(item.StatusDetail, " (detail)");
  EXPECT_EQ(item.PagesScanned, 9);
}

// Walker control that only counts Report calls and refuses every page.
class ReportCounter : public ISiteWalkerControl {
 public:
  bool AddPage(const TURI &, std::string_view) override { return false; }
  void Report() override { ++reports; }
  void ForceStop() override {}
  void AbandonThread() override {}
  int reports = 0;
};

TEST(SiteItem, SetStateWithWalkerLeavesTheRowToTheWalker) {
  TSiteList list;
  TSiteItem &item = list.Add(NewSite("http://a.example/"));
  FillWalked(item);
  ReportCounter walker;
  item.Walker = &walker;
  // With a walker attached, SetState sets State and calls Report once, leaving the row and the
  // figures to the walker.
  item.SetState(ssQueued);
  EXPECT_EQ(walker.reports, 1);
  EXPECT_EQ(item.State, ssQueued);
  EXPECT_EQ(item.PagesScanned, 9);  // nothing cleared
  EXPECT_EQ(list.Row(0).SubItems[8], "queued");  // row untouched since Add
  // The walker is a local of this test, so the item stops pointing at it before the scope ends.
  item.Walker = nullptr;
}

// Records each notification as a line of text; on adds it reads captions through AnnouncedRow, the
// observer's view of the list, rather than the live rows.
class RecordingObserver : public ISiteListObserver {
 public:
  void SiteRowsAdded(std::size_t first, std::size_t count) override {
    std::string event = "add " + std::to_string(first);
    for (std::size_t i = 0; i < count; ++i) event += " " + list->AnnouncedRow(first + i).Caption;
    events.push_back(event);
    announced = list->AnnouncedCount();
  }
  void SiteRowChanged(std::size_t index, const TSiteRow &row) override {
    events.push_back("change " + std::to_string(index) + " " + row.Caption);
    // A changed row must be the very row the observer was told of at that index.
    EXPECT_EQ(&list->AnnouncedRow(index), &row);
  }
  void SiteRowRemoved(std::size_t index) override { events.push_back("remove " + std::to_string(index)); }
  void SiteRowsCleared() override { events.push_back("clear"); }
  const TSiteList *list = nullptr;
  std::size_t announced = 0;
  std::vector<std::string> events;
};

TEST(SiteList, OrderInsertionLookupAndNotifications) {
  TSiteList list;
  RecordingObserver observer;
  observer.list = &list;
  list.SetObserver(&observer);
  auto first = NewSite("http://a.example/");
  first->SiteURL = "http://a.example/";
  list.Add(std::move(first));
  auto second = NewSite("http://b.example/");
  second->SiteURL = "http://b.example/";
  // Index 0 inserts in front, while 99 is past the end and appends at index 2, as the "add 2"
  // event shows.
  list.Add(std::move(second), 0);
  auto third = NewSite("http://c.example/");
  // Shares a's SiteURL to show which duplicate FindBySiteURL returns.
  third->SiteURL = "http://a.example/";
  list.Add(std::move(third), 99);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Item(0).URL, "http://b.example/");
  EXPECT_EQ(list.Item(1).URL, "http://a.example/");
  EXPECT_EQ(list.Item(2).URL, "http://c.example/");
  // First match in list order, exact comparison.
  EXPECT_EQ(list.FindBySiteURL("http://a.example/"), &list.Item(1));
  EXPECT_EQ(list.FindBySiteURL("http://A.example/"), nullptr);
  EXPECT_EQ(list.IndexOf(&list.Item(2)), 2);

  list.Item(0).SetState(ssCanceled);
  list.Remove(1);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Item(1).URL, "http://c.example/");
  // The duplicate is found once the first one is gone, and nothing after Clear.
  EXPECT_EQ(list.FindBySiteURL("http://a.example/"), &list.Item(1));
  EXPECT_EQ(list.FindBySiteURL("http://b.example/"), &list.Item(0));
  list.Clear();
  EXPECT_EQ(list.FindBySiteURL("http://a.example/"), nullptr);
  const std::vector<std::string> expected = {"add 0 http://a.example/", "add 0 http://b.example/",
                                             "add 2 http://c.example/", "change 0 http://b.example/", "remove 1",
                                             "clear"};
  EXPECT_EQ(observer.events, expected);
  // The observer is declared after the list, so it is destroyed first; detaching it leaves the
  // list holding no pointer to it.
  list.SetObserver(nullptr);
}

// Sites added in bulk reach the observer as one range; until then it sees the
// list as it was, and a change elsewhere first tells what was held back.
TEST(SiteList, BulkAddsAreToldOnceAsARange) {
  TSiteList list;
  RecordingObserver observer;
  observer.list = &list;
  list.SetObserver(&observer);
  list.Add(NewSite("http://a.example/"));
  list.Add(NewSite("http://z.example/"));
  {
    // Bulk scopes nest: the end of the inner scope tells nothing, and only the outer one does.
    TSiteList::TBulkAdd bulk(list);
    list.Add(NewSite("http://b.example/"), 1);
    list.Add(NewSite("http://c.example/"), 2);
    {
      TSiteList::TBulkAdd inner(list);
      list.Add(NewSite("http://d.example/"), 3);
    }
    EXPECT_EQ(list.Count(), 5u);
    // Held back: the observer's list is still a, z.
    ASSERT_EQ(list.AnnouncedCount(), 2u);
    EXPECT_EQ(list.AnnouncedRow(1).Caption, "http://z.example/");
    // A held row's change is not told; a told row's change comes at its told place.
    list.Item(2).SetState(ssCanceled);
    list.Item(4).SetState(ssCanceled);
    EXPECT_EQ(list.IndexOf(&list.Item(4)), 4);
  }
  EXPECT_EQ(list.AnnouncedCount(), 5u);
  {
    TSiteList::TBulkAdd bulk(list);
    // e is appended at 5 and held; inserting f at 0 is not next to it, so "add 5" is sent before f
    // is held.
    list.Add(NewSite("http://e.example/"));
    // Away from the held row: the held one is told first.
    list.Add(NewSite("http://f.example/"), 0);
    // g at 1 joins f's held range, and the end of the scope tells both as "add 0".
    list.Add(NewSite("http://g.example/"), 1);
    EXPECT_EQ(list.AnnouncedCount(), 6u);
  }
  std::vector<std::unique_ptr<TSiteItem>> many;
  for (const char *url : {"http://h.example/", "http://i.example/"}) many.push_back(NewSite(url));
  // AddMany inserts both items at index 2 and reports them as one range, with no bulk scope
  // needed.
  list.AddMany(std::move(many), 2);
  const std::vector<std::string> expected = {
      "add 0 http://a.example/",
      "add 1 http://z.example/",
      "change 1 http://z.example/",
      "add 1 http://b.example/ http://c.example/ http://d.example/",
      "add 5 http://e.example/",
      "add 0 http://f.example/ http://g.example/",
      "add 2 http://h.example/ http://i.example/"};
  EXPECT_EQ(observer.events, expected);
  EXPECT_EQ(observer.announced, list.Count());
  const std::vector<std::string> order = {"http://f.example/", "http://g.example/", "http://h.example/",
                                          "http://i.example/", "http://a.example/", "http://b.example/",
                                          "http://c.example/", "http://d.example/", "http://z.example/",
                                          "http://e.example/"};
  ASSERT_EQ(list.Count(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(list.Item(i).URL, order[i]) << i;
    // Every row knows its place after the insertions in the middle.
    EXPECT_EQ(list.IndexOf(&list.Item(i)), static_cast<std::ptrdiff_t>(i));
  }
  // After the front row is removed, the later rows shift down by one and still know their indices.
  list.Remove(0);
  EXPECT_EQ(list.IndexOf(&list.Item(8)), 8);
  list.SetObserver(nullptr);
}

TEST(SiteList, RefusesToRemoveASiteThatAWalkerRuns) {
  TSiteList list;
  TSiteItem &item = list.Add(NewSite("http://a.example/"));
  ReportCounter walker;
  item.Walker = &walker;
  // Remove and Clear throw logic_error while an item has a walker, and the list keeps the item.
  EXPECT_THROW(list.Remove(0), std::logic_error);
  EXPECT_THROW(list.Clear(), std::logic_error);
  EXPECT_EQ(list.Count(), 1u);
  item.Walker = nullptr;
}

}  // namespace
}  // namespace skimbolt
