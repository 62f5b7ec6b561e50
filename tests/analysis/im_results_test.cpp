/*
 * Tests TImResults, the table of found identifiers: one row per identifier and network with letter
 * case folded, pages gathered into a '|'-joined Sources string with a length cap and a dropped
 * count, Find returning a row index or -1, and observers told of each addition, change and clear.
 * RecordingObserver turns each notification into a string so a test can compare the whole sequence
 * of events at once. RecordIm answers true only when it creates a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"

using namespace skimbolt;

namespace {

struct RecordingObserver : IImResultsObserver {
  std::vector<std::string> Events;
  // Additions log the identifier and changes log the sources, so the expected events show both
  // what was stored and how sources grew.
  void ImRowAdded(std::size_t index, const TImRow &row) override {
    Events.push_back("added " + std::to_string(index) + " " + row.Identifier);
  }
  void ImRowChanged(std::size_t index, const TImRow &row) override {
    Events.push_back("changed " + std::to_string(index) + " " + row.Sources);
  }
  void ImRowsCleared() override { Events.push_back("cleared"); }
};

}  // namespace

TEST(ImResults, OneRowPerIdentifierAndNetworkIgnoringCase) {
  TImResults results;
  struct Finding {
    std::string id;
    std::string page;
    TImNetwork network;
    bool isNew;
  };
  // The three MSN findings fold to one row; the same identifier on XMPP is a new row because the
  // network is part of the key.
  const Finding findings[] = {
      {"Joe@Live.com", "p1", kImNetworkMsn, true},
      {"JOE@live.COM", "p2", kImNetworkMsn, false},
      {"joe@live.com", "p2", kImNetworkMsn, false},  // the same page again is appended too
      {"joe@live.com", "p3", kImNetworkXmpp, true},
      {"ann", "p4", kImNetworkSkype, true},
      {"Ann", "p5", kImNetworkSkype, false},
  };
  for (const Finding &f : findings) EXPECT_EQ(results.RecordIm(f.id, f.page, f.network), f.isNew) << f.id;

  ASSERT_EQ(results.Count(), 3u);
  struct Row {
    std::string id;
    TImNetwork network;
    std::string sources;
  };
  // Rows keep the lowered spelling and their first-seen order; sources keep recording order, the
  // repeated page p2 included.
  const Row rows[] = {{"joe@live.com", kImNetworkMsn, "p1|p2|p2"},
                      {"joe@live.com", kImNetworkXmpp, "p3"},
                      {"ann", kImNetworkSkype, "p4|p5"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(results.Row(i).Identifier, rows[i].id) << i;
    EXPECT_EQ(results.Row(i).Network, rows[i].network) << i;
    EXPECT_EQ(results.Row(i).Sources, rows[i].sources) << i;
    EXPECT_EQ(results.Find(rows[i].id, rows[i].network), static_cast<std::ptrdiff_t>(i));
  }
  EXPECT_EQ(results.Find("ANN", kImNetworkSkype), 2);
  EXPECT_EQ(results.Find("ann", kImNetworkIcq), -1);
}

// Case folding reaches beyond ASCII: UTF-8 "É" (C3 89) lowers to "é" (C3 A9), so both spellings
// land in row 0.
TEST(ImResults, LettersOfEveryAlphabetAreLowered) {
  TImResults results;
  // "CafÉ" and "café" (UTF-8) are one identifier, kept in small letters.
  EXPECT_TRUE(results.RecordIm("Caf\xC3\x89", "p1", kImNetworkSkype));
  EXPECT_FALSE(results.RecordIm("caf\xC3\xA9", "p2", kImNetworkSkype));
  EXPECT_EQ(results.Row(0).Identifier, "caf\xC3\xA9");
  EXPECT_EQ(results.Find("CAF\xC3\x89", kImNetworkSkype), 0);
  // "ДОМ" and "дом" likewise; a stray byte is no letter and stays as it is.
  EXPECT_TRUE(results.RecordIm("\xD0\x94\xD0\x9E\xD0\x9C", "p1", kImNetworkSkype));
  EXPECT_EQ(results.Find("\xD0\xB4\xD0\xBE\xD0\xBC", kImNetworkSkype), 1);
  // A lone C9 byte is not valid UTF-8, so it is kept and "Caf\xC9" differs from "café", opening
  // row 2.
  EXPECT_TRUE(results.RecordIm("Caf\xC9", "p3", kImNetworkSkype));
  EXPECT_EQ(results.Row(2).Identifier, "caf\xC9");
  EXPECT_EQ(results.Row(0).Sources, "p1|p2");
}

TEST(ImResults, FullSourcesKeepTheRowAndCountTheFinding) {
  TImResults results;
  const std::size_t cap = TImResults::kMaxSourcesLength;
  // Sized so that appending "|" and ten characters reaches the cap exactly: (cap - 11) + 1 + 10 =
  // cap.
  const std::string longPage(cap - 1 - 10, 'a');
  const std::string tenChars = "bbbbbbbbbb";
  ASSERT_TRUE(results.RecordIm("joe", longPage, kImNetworkIcq));
  // Fits exactly: the sources text reaches the cap.
  EXPECT_FALSE(results.RecordIm("joe", tenChars, kImNetworkIcq));
  EXPECT_EQ(results.Row(0).Sources.size(), cap);
  EXPECT_EQ(results.Row(0).Sources.substr(cap - 11), "|" + tenChars);
  // One character more does not fit: still the same row, no new identifier.
  EXPECT_FALSE(results.RecordIm("joe", "c", kImNetworkIcq));
  EXPECT_FALSE(results.RecordIm("JOE", "d", kImNetworkIcq));
  EXPECT_EQ(results.Count(), 1u);
  EXPECT_EQ(results.Row(0).Sources.size(), cap);
  EXPECT_EQ(results.Row(0).SourcesDropped, 2u);
}

TEST(ImResults, ObserversFollowEveryChange) {
  TImResults results;
  RecordingObserver observer, removed;
  results.AddObserver(&observer);
  // Each observer is held once; the second add gives no doubled events.
  results.AddObserver(&observer);  // added once only
  results.AddObserver(&removed);
  results.RemoveObserver(&removed);

  results.RecordIm("Joe", "p1", kImNetworkIcq);
  results.RecordIm("ann", "p1", kImNetworkIcq);
  results.RecordIm("joe", "p2", kImNetworkIcq);
  results.Clear();
  EXPECT_EQ(observer.Events,
            (std::vector<std::string>{"added 0 joe", "added 1 ann", "changed 0 p1|p2", "cleared"}));
  // The removed observer never hears of any change.
  EXPECT_TRUE(removed.Events.empty());
}

TEST(ImResults, ClearForgetsEveryIdentifier) {
  TImResults results;
  results.RecordIm("joe", "p1", kImNetworkIcq);
  results.Clear();
  EXPECT_EQ(results.Count(), 0u);
  EXPECT_EQ(results.Find("joe", kImNetworkIcq), -1);
  // After Clear the identifier is new again and its sources start afresh.
  EXPECT_TRUE(results.RecordIm("joe", "p2", kImNetworkIcq));
  EXPECT_EQ(results.Row(0).Sources, "p2");
}

TEST(ImResults, ManyIdentifiersStayIndexed) {
  // Each identifier's row is found by the index whatever the number of rows.
  TImResults results;
  // Networks cycle by i % kImNetworkCount, so each identifier is looked up under its own network
  // (found, even in capitals) and under the next one (absent).
  const int count = 20000;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(results.RecordIm("id" + std::to_string(i), "p", static_cast<TImNetwork>(i % kImNetworkCount)));
  // Steps of 997 sample about twenty rows spread across the table.
  for (int i = 0; i < count; i += 997) {
    EXPECT_EQ(results.Find("ID" + std::to_string(i), static_cast<TImNetwork>(i % kImNetworkCount)), i);
    EXPECT_EQ(results.Find("id" + std::to_string(i), static_cast<TImNetwork>((i + 1) % kImNetworkCount)), -1);
  }
}

TEST(ImResults, BarInAPageUrlIsStoredPercentEncoded) {
  // "|" separates the sources; a page URL holding one must not read as two.
  TImResults results;
  results.RecordIm("ann", "http://a.test/x?p=1|2", kImNetworkSkype);
  results.RecordIm("ann", "http://a.test/|y|", kImNetworkSkype);
  ASSERT_EQ(results.Count(), 1u);
  // Each '|' in a page URL is written as %7C, so the only bars left are the separators.
  EXPECT_EQ(results.Row(0).Sources, "http://a.test/x?p=1%7C2|http://a.test/%7Cy%7C");
}
