// The recent-sessions and recent-URL lists and their hive form.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/RecentSessions.h"
#include "config/RecentUrls.h"
#include "platform/HiveKey.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

using testing::ScratchFolder;

// Hive keys under which the recent-session and recent-URL lists are stored in these tests.
constexpr std::string_view kMru = "\\Software\\Tarnwick\\Skimbolt\\MRU";
constexpr std::string_view kMrh = "\\Software\\Tarnwick\\Skimbolt\\MRH";

TEST(RecentSessions, DateBytesAreALittleEndianDouble) {
  // 1.5 is 0x3FF8000000000000.
  EXPECT_EQ(EncodeRecentSessionDate(1.5), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  // Dates round-trip exactly, including negative and fractional day counts.
  for (double date : {0.0, 1.0, 45000.25, -2.5, 36526.999988}) {
    double back = -1;
    ASSERT_TRUE(DecodeRecentSessionDate(EncodeRecentSessionDate(date), back));
    EXPECT_EQ(back, date);
  }
  double untouched = 7;
  // Decoding fails on a byte count other than eight and on NaN, and a failed decode leaves the
  // output as it was.
  EXPECT_FALSE(DecodeRecentSessionDate({1, 2, 3}, untouched));
  EXPECT_FALSE(DecodeRecentSessionDate(EncodeRecentSessionDate(std::numeric_limits<double>::quiet_NaN()), untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(RecentSessions, DaysCountFromTheLastDayOf1899InLocalTime) {
  // TZ is saved and restored because the conversion uses local time and this test changes the
  // zone.
  const char *saved = std::getenv("TZ");
  const std::string savedTz = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    std::int64_t seconds;
    double days;
  };
  // Second 0 of the epoch is day 25569, and a day and a half later is day 25570.5. Going back
  // 25569 days of seconds reaches day 0.
  const Case cases[] = {{0, 25569.0}, {86400 + 43200, 25570.5}, {-25569LL * 86400, 0.0}, {951782400, 36585.0}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(DaysSince1899(c.seconds), c.days) << c.seconds;
  setenv("TZ", "UTC-2", 1);  // two hours east of UTC
  tzset();
  // A local clock two hours ahead of UTC adds 2/24 of a day to the count.
  EXPECT_DOUBLE_EQ(DaysSince1899(0), 25569.0 + 2.0 / 24.0);
  if (saved) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(RecentSessions, AddMovesToTheFrontAndKeepsSixteen) {
  TMRUList list(nullptr, std::string(kMru));
  // After 20 adds only the 16 newest remain, newest first, so item 0 is 19 and item 15 is 4.
  for (int i = 0; i < 20; ++i) list.Add("/s/" + std::to_string(i) + ".vorx");
  ASSERT_EQ(list.Count(), TMRUList::kMaxCount);
  EXPECT_EQ(list.Item(0)->Path, "/s/19.vorx");
  EXPECT_EQ(list.Item(15)->Path, "/s/4.vorx");
  // An index past the end gives null.
  EXPECT_EQ(list.Item(16), nullptr);

  // Adding a path already present moves it to the front without growing the list.
  list.Add("/s/10.vorx");
  EXPECT_EQ(list.Count(), TMRUList::kMaxCount);
  EXPECT_EQ(list.Item(0)->Path, "/s/10.vorx");
  EXPECT_EQ(list.Item(1)->Path, "/s/19.vorx");

  // Another letter case is another file: a new entry, the old one stays.
  list.Add("/S/10.VORX");
  EXPECT_EQ(list.Item(0)->Path, "/S/10.VORX");
  EXPECT_EQ(list.Item(1)->Path, "/s/10.vorx");
  list.Add("/s/10.vorx");

  // KeepFirst drops every entry but the front one, and does nothing on an empty list.
  list.KeepFirst();
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Item(0)->Path, "/s/10.vorx");
  TMRUList empty(nullptr, std::string(kMru));
  empty.KeepFirst();
  EXPECT_EQ(empty.Count(), 0u);
}

TEST(RecentSessions, SavedListLoadsBackWithDates) {
  ScratchFolder folder;
  const std::string session = folder.Path() + "/a.vorx";
  { std::ofstream(session) << "<x/>"; }
  struct stat info {};
  ASSERT_EQ(::stat(session.c_str(), &info), 0);

  TSettingsHive hive(folder.Path());
  TMRUList list(&hive, std::string(kMru));
  list.Load();
  list.Add(folder.Path() + "/missing.vorx");
  // Touch moves the path to the front, stamps it with the file's modification day and saves. A
  // Touch on a file that does not exist stamps 0.
  EXPECT_TRUE(list.Touch(session).Ok());
  EXPECT_DOUBLE_EQ(list.Item(0)->Date, DaysSince1899(info.st_mtime));
  list.Touch(folder.Path() + "/gone.vorx");
  EXPECT_EQ(list.Item(0)->Date, 0.0);

  // A second hive reads the file from disk to check what the Touch calls wrote.
  TSettingsHive reread(folder.Path());
  ASSERT_EQ(reread.Load().Outcome, THiveOutcome::Loaded);
  TMRUList back(&reread, std::string(kMru));
  back.Load();
  EXPECT_TRUE(back.Changed);
  ASSERT_EQ(back.Count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Item(i)->Path, list.Item(i)->Path);
    EXPECT_EQ(back.Item(i)->Date, list.Item(i)->Date);
  }
  THiveKey key(reread);
  ASSERT_TRUE(key.OpenKey(kMru, false));
  // After the two Touch calls the order is gone, session, missing, so the session is entry 01 and
  // its date is stored as binary.
  EXPECT_EQ(key.ReadString("MRU-F01"), session);
  EXPECT_EQ(key.GetDataType("MRU-D01"), THiveValueKind::Binary);
}

TEST(RecentSessions, UnreadableEntriesAreSkippedAndAMissingOneEndsTheList) {
  // The hive lives in memory only: its folder does not exist and it is never saved.
  TSettingsHive hive("/nonexistent-folder-never-saved");
  THiveKey key(hive);
  key.OpenKey(kMru, true);
  const auto date = EncodeRecentSessionDate(40000.5);
  key.WriteString("MRU-F00", "/a.vorx");
  key.WriteBinary("MRU-D00", date);
  // Entry 01 has a two-byte date and entry 02 has an integer path. Both are skipped without ending
  // the list.
  key.WriteString("MRU-F01", "/short-date.vorx");
  key.WriteBinary("MRU-D01", std::vector<std::uint8_t>{1, 2});
  key.WriteInteger("MRU-F02", 5);  // a path of another kind
  key.WriteBinary("MRU-D02", date);
  key.WriteString("MRU-F03", "/d.vorx");
  key.WriteBinary("MRU-D03", date);
  key.WriteString("MRU-F04", "/no-date.vorx");  // its date is missing: the list ends here
  key.WriteString("MRU-F05", "/after.vorx");
  key.WriteBinary("MRU-D05", date);
  TMRUList list(&hive, std::string(kMru));
  list.Load();
  // Only entries 00 and 03 load. Entry 05 comes after the end set by entry 04.
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Item(0)->Path, "/a.vorx");
  EXPECT_EQ(list.Item(0)->Date, 40000.5);
  EXPECT_EQ(list.Item(1)->Path, "/d.vorx");
}

TEST(RecentUrls, AddIsExactAndKeepsTwoHundred) {
  TMRHList list(nullptr, std::string(kMrh));
  list.Add("http://a.test/");
  // An exact duplicate moves to the front, while a different letter case makes a new entry.
  list.Add("http://a.test/");
  list.Add("HTTP://A.TEST/");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Item(0), "HTTP://A.TEST/");
  // An index past the end gives an empty string.
  EXPECT_EQ(list.Item(5), "");
  EXPECT_EQ(list.IndexOf("http://a.test/"), 1u);
  // IndexOf adds a URL it does not find at the front and returns 0, so the count grows to 3.
  EXPECT_EQ(list.IndexOf("http://new.test/"), 0u);
  EXPECT_EQ(list.Count(), 3u);
  // After 250 more adds only 200 remain, newest first, from s249 down to s50.
  for (int i = 0; i < 250; ++i) list.Add("http://s" + std::to_string(i) + ".test/");
  ASSERT_EQ(list.Count(), TMRHList::kMaxCount);
  EXPECT_EQ(list.Item(0), "http://s249.test/");
  EXPECT_EQ(list.Item(199), "http://s50.test/");
}

TEST(RecentUrls, SavedListLoadsBackAndReadingStopsAtAnEmptyOrOddValue) {
  // In-memory hive, never written to disk.
  TSettingsHive hive("/nonexistent-folder-never-saved");
  TMRHList list(&hive, std::string(kMrh));
  for (int i = 0; i < 3; ++i) list.Add("http://u" + std::to_string(i) + ".test/");
  list.Save();
  TMRHList back(&hive, std::string(kMrh));
  back.Load();
  ASSERT_EQ(back.Count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back.Item(i), list.Item(i));
  THiveKey key(hive);
  ASSERT_TRUE(key.OpenKey(kMrh, false));
  // URL000 holds the front entry, which is the last one added.
  EXPECT_EQ(key.ReadString("URL000"), "http://u2.test/");

  struct Case {
    bool emptyValue;  // else an integer value
  };
  // Overwriting URL001 with an empty string or with an integer cuts the loaded list after URL000.
  for (const Case c : {Case{true}, Case{false}}) {
    key.OpenKey(kMrh, false);
    if (c.emptyValue) key.WriteString("URL001", "");
    else key.WriteInteger("URL001", 1);
    TMRHList cut(&hive, std::string(kMrh));
    cut.Load();
    ASSERT_EQ(cut.Count(), 1u);
    EXPECT_EQ(cut.Item(0), "http://u2.test/");
  }
}

TEST(RecentUrls, IconIndexByDocumentKindAndScheme) {
  const std::string placeholder = "<multiple selection>";
  struct Case {
    std::string_view url;
    int icon;
  };
  // An empty URL gives 1, a bare scheme in either case or the placeholder gives 0, and https gives
  // 2. Extensions match regardless of case, and x.pdf.php shows that a .pdf earlier in the path
  // wins over the trailing .php.
  const Case cases[] = {
      {"", 1},
      {"http://", 0},
      {"HTTP://", 0},
      {"<multiple selection>", 0},
      {"http://a.test/", 1},
      {"https://a.test/", 2},
      {"http://a.test/doc.PDF", 11},
      {"https://a.test/page.html", 10},
      {"http://a.test/x.asp", 7},
      {"http://a.test/x.php?f=y.htm", 9},  // .htm comes before .php
      {"http://a.test/readme.txt", 3},
      {"https://a.test/x.log", 4},
      {"http://a.test/x.pdf.php", 11},
  };
  for (const Case &c : cases) EXPECT_EQ(RecentUrlIconIndex(c.url, placeholder), c.icon) << c.url;
}

TEST(RecentUrls, PlaceholderIsRemovedOnlyFromTheFront) {
  SetCurrentLanguage(kEnglish);
  // The placeholder is the catalog's multiple-selection text in English.
  const std::string placeholder = GetCatalogText(msg::MultipleSelection);
  for (const std::string &front : {std::string("http://"), placeholder}) {
    TMRHList list(nullptr, std::string(kMrh));
    list.Add("http://keep.test/");
    list.Add(front);
    list.RemovePlaceholder();
    ASSERT_EQ(list.Count(), 1u) << front;
    EXPECT_EQ(list.Item(0), "http://keep.test/");
  }
  // A bare scheme that is not at the front stays in the list.
  TMRHList list(nullptr, std::string(kMrh));
  list.Add("http://");
  list.Add("http://keep.test/");
  list.RemovePlaceholder();
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
}  // namespace skimbolt
