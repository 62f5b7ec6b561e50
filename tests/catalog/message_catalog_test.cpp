/*
 * Checks the message catalog as it is loaded. Every text must exist in English and French with the
 * same placeholders and filled data pieces, and lookups by id and language must give exact texts
 * or the missing-text marker. Code-to-id helpers for site states, settings-file problems and rule
 * origins are covered, and FormatCatalog's substitution and DecorateLink's query insertion are
 * checked case by case. The current language and the screen-size provider are process-wide state,
 * so the fixture resets both around each test. One test reads from several threads while the main
 * thread flips the language.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIdTable.h"
#include "catalog/MessageIds.h"

namespace {

using skimbolt::GetCatalogText;
using skimbolt::kEnglish;
using skimbolt::kFrench;
using skimbolt::kMissingCatalogText;

// Every test starts and ends in English with the default screen size.
class MessageCatalog : public ::testing::Test {
 protected:
  // Calling this body from TearDown as well means a test that switched to French or installed
  // SmallScreen leaves nothing behind for the next test.
  void SetUp() override {
    skimbolt::SetCurrentLanguage(kEnglish);
    // A null provider brings back the default screen size; ComposedWarningTexts relies on that
    // when it expects 1280 in text 5072.
    skimbolt::SetScreenSizeProvider(nullptr);
  }
  void TearDown() override { SetUp(); }
};

// Builds the failure label: Name(3061, kFrench) gives "3061 fr". Any other language value is
// labelled en, including invalid ones.
std::string Name(int id, int language) {
  return std::to_string(id) + (language == kFrench ? " fr" : " en");
}

// Counts non-overlapping hits, because each search resumes after the whole match. Count("aaaa",
// "aa") is 2, not 3.
std::size_t Count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(MessageCatalog, ReadsWithoutProblems) {
  // Each string describes one problem found while reading. Joining them with newlines lets one
  // failure show them all.
  const std::vector<std::string> problems = skimbolt::ValidateMessageCatalog();
  std::string all;
  for (const auto &p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

TEST_F(MessageCatalog, EdgeCases) {
  struct Case {
    int id;
    int language;
    std::string want;
  };
  // The marker is copied into a std::string so it fits the want field. Ids 9999 expect it, while
  // 207 and 3246 expect an empty string, so an empty text is distinct from a missing one.
  const std::string marker(kMissingCatalogText);
  // Leading spaces, a trailing " : ", a literal "%s" and a doubled "&&" all come back unchanged.
  // GetCatalogText returns the raw text without trimming or substituting placeholders.
  const Case cases[] = {
      {3061, kEnglish, "IM"},
      {3061, kFrench, "IM"},
      {3009, kEnglish, "IMs search"},
      {3009, kFrench, "Recherche de mails"},
      {3010, kFrench, "D\xc3\xa9tection de mails"},
      {3103, kEnglish, "Sites :"},
      {3104, kEnglish, "   total"},
      {9999, kEnglish, marker},
      {9999, kFrench, marker},
      {207, kEnglish, ""},
      {207, kFrench, ""},
      {3246, kFrench, ""},
      {60, kEnglish, "Export IMs as text file"},
      {501, kEnglish, "Detected IM : "},
      {501, kFrench, "IM detect\xc3\xa9 : "},
      {3020, kEnglish, "Skimbolt options"},
      {3020, kFrench, "Options Skimbolt"},
      {2129, kEnglish, "Skimbolt"},
      {3121, kEnglish, "   rejected (IMs searching)"},
      {3121, kFrench, "   rejet\xc3\xa9" "es (recherche d'IM)"},
      {3172, kFrench, "Recherche d'IMs : "},
      {74, kEnglish, "Export sites to \"%s\""},
      {612, kEnglish, "Building && exporting..."},
      {52, kEnglish, "Regular expression processor initialization . . ."},
      {1008, kFrench, "abandonn\xc3\xa9 : temps de traitement d\xc3\xa9pass\xc3\xa9"},
  };
  for (const Case &c : cases) EXPECT_EQ(GetCatalogText(c.id, c.language), c.want) << Name(c.id, c.language);
}

TEST_F(MessageCatalog, LineBreakForms) {
  for (int language : {kEnglish, kFrench}) {
    // Task-dialog texts keep the two characters backslash and n.
    const std::string t3089 = GetCatalogText(3089, language);
    // ASSERT rather than EXPECT: on a shorter string, size() - 2 wraps around and substr would
    // throw std::out_of_range.
    ASSERT_GE(t3089.size(), 2u) << Name(3089, language);
    EXPECT_EQ(t3089.substr(t3089.size() - 2), "\\n") << Name(3089, language);
    // find_first_of looks for any single CR or LF, so the escaped form must contain neither
    // character.
    EXPECT_EQ(t3089.find_first_of("\r\n"), std::string::npos) << Name(3089, language);
    // Plain message boxes carry real CR/LF pairs.
    const std::string t3063 = GetCatalogText(3063, language);
    // Exactly one CRLF CRLF pair and exactly two LF characters in all: that blank line is the only
    // line break in text 3063.
    EXPECT_EQ(Count(t3063, "\r\n\r\n"), 1u) << Name(3063, language);
    EXPECT_EQ(Count(t3063, "\n"), 2u) << Name(3063, language);
    EXPECT_EQ(Count(GetCatalogText(3074, language), "\r\n"), 1u) << Name(3074, language);
  }
}

TEST_F(MessageCatalog, StatisticsRowsIndentDetailsOnly) {
  // Ids 3103 to 3136 are statistics rows. The listed headings start flush left; every other row
  // has exactly three spaces, then a non-space, like 3104 "   total".
  const std::vector<int> headings = {3103, 3115, 3116, 3122, 3129, 3133};
  for (int id = 3103; id <= 3136; ++id) {
    if (id == 3113 || id == 3114) continue;  // column title and group caption, not rows
    const bool heading = std::find(headings.begin(), headings.end(), id) != headings.end();
    for (int language : {kEnglish, kFrench}) {
      const std::string text = GetCatalogText(id, language);
      // Requiring more than three characters keeps text[3] in range for the detail-row check.
      ASSERT_GT(text.size(), 3u) << Name(id, language);
      if (heading) {
        EXPECT_NE(text[0], ' ') << Name(id, language);
      } else {
        EXPECT_EQ(text.substr(0, 3), "   ") << Name(id, language);
        EXPECT_NE(text[3], ' ') << Name(id, language);
      }
    }
  }
}

// The generated header and the loader read the same name rows: every constant names
// the id the catalog gives it, and no named id is missing from the header.
TEST_F(MessageCatalog, GeneratedNamesMatchTheCatalog) {
  // names maps each id to the constant name given by the catalog's name rows.
  const auto &names = skimbolt::LoadedCatalog().names;
  std::string wrong;
  for (const auto &[id, name] : skimbolt::msg::kMessageIdTable) {
    const auto found = names.find(id);
    // Every mismatch is gathered as name=id, whether the id is absent or named differently, so a
    // single failure lists all of them.
    if (found == names.end() || found->second != name) wrong += " " + std::string(name) + "=" + std::to_string(id);
  }
  EXPECT_TRUE(wrong.empty()) << "named differently in the catalog:" << wrong;
  // Every table entry was found above, so equal sizes leave no catalog name without a table entry,
  // as long as the table lists each id once.
  EXPECT_EQ(std::size(skimbolt::msg::kMessageIdTable), names.size());
  // Spot check that the generated constant resolves to the same text as id 3208.
  EXPECT_EQ(GetCatalogText(skimbolt::msg::RecentSessions, kEnglish), GetCatalogText(3208, kEnglish));
}

TEST_F(MessageCatalog, EveryIdInBothLanguages) {
  std::string missing;
  for (const auto &[key, entry] : skimbolt::LoadedCatalog().entries) {
    // SetCurrentLanguage accepts only 0 and 1, so 1 - language gives the other language.
    const int other = 1 - entry.language;
    // CatalogKey builds the entries key from id and language. Each entry whose counterpart is
    // absent adds one label.
    if (!skimbolt::LoadedCatalog().entries.count(skimbolt::CatalogKey(entry.id, other)))
      missing += " " + Name(entry.id, other);
  }
  EXPECT_TRUE(missing.empty()) << "missing:" << missing;
}

// The sequence of "%s"/"%d" placeholders and data pieces of a raw catalog text.
std::string DataSignature(const std::string &raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A '%' followed by s or d is recorded. Any other pair, "%%" included, is skipped as a unit,
    // so "%%s" records nothing. A lone trailing '%' is ignored.
    if (raw[i] == '%' && i + 1 < raw.size()) {
      if (raw[i + 1] == 's' || raw[i + 1] == 'd') out += raw.substr(i, 2) + " ";
      ++i;
    } else if (raw[i] == '{') {
      const std::size_t close = raw.find('}', i);
      if (close == std::string::npos) break;
      const std::string name = raw.substr(i + 1, close - i - 1);
      // rfind with position 0 is a prefix test: it matches "HardwarePage:" plus anything after it.
      if (name == "ScreenWidth" || name == "ScreenHeight" || name == "MakerHost" || name == "MakerSiteName" ||
          name.rfind("HardwarePage:", 0) == 0)
        out += "{" + name + "} ";
      // Jumps to the closing brace, and the loop's ++i resumes after it. For example, "At
      // {ScreenWidth}x%d" gives "{ScreenWidth} %d ".
      i = close;
    }
  }
  return out;
}

TEST_F(MessageCatalog, SamePlaceholdersInBothLanguages) {
  const auto &entries = skimbolt::LoadedCatalog().entries;
  int compared = 0;
  for (const auto &[key, english] : entries) {
    if (english.language != kEnglish) continue;
    const auto french = entries.find(skimbolt::CatalogKey(english.id, kFrench));
    if (french == entries.end()) continue;  // reported by EveryIdInBothLanguages
    ++compared;
    // Signatures are compared as whole strings, so a translation that swaps the order of a %s and
    // a %d fails too.
    EXPECT_EQ(DataSignature(french->second.raw), DataSignature(english.raw))
        << english.id << "\n en: " << english.raw << "\n fr: " << french->second.raw;
  }
  // Guards against a catalog with no English pairs passing vacuously.
  EXPECT_GT(compared, 0);
}

TEST_F(MessageCatalog, FollowsCurrentLanguage) {
  const std::string english = GetCatalogText(3202, kEnglish);
  const std::string french = GetCatalogText(3202, kFrench);
  // The two texts must differ, or the later checks could not tell which language was used.
  ASSERT_NE(english, french);
  // Without a language argument the lookup follows the current language, which SetUp made English.
  EXPECT_EQ(GetCatalogText(3202), english);
  EXPECT_TRUE(skimbolt::SetCurrentLanguage(kFrench));
  EXPECT_EQ(skimbolt::CurrentLanguage(), kFrench);
  EXPECT_EQ(GetCatalogText(3202), french);
  // SiteStateText follows the current language as well.
  EXPECT_EQ(skimbolt::SiteStateText(1), GetCatalogText(1001, kFrench));

  // Values other than 0 and 1 are refused and change nothing.
  for (int bad : {-1, 2, 10, 256}) {
    EXPECT_FALSE(skimbolt::SetCurrentLanguage(bad)) << bad;
    EXPECT_EQ(skimbolt::CurrentLanguage(), kFrench) << bad;
  }
  EXPECT_TRUE(skimbolt::SetCurrentLanguage(kEnglish));
  EXPECT_EQ(GetCatalogText(3202), english);
}

TEST_F(MessageCatalog, OutOfRangeKeysGiveTheMarker) {
  struct Case {
    int id;
    int language;
  };
  // Language 10 would reach the key of the next id if the key were computed blindly.
  const Case cases[] = {{0, kEnglish}, {-1000, kEnglish}, {INT_MAX, kEnglish}, {INT_MIN, kFrench},
                        {1000, 2},     {1000, 10},        {999, 10},           {1000, -1}};
  // Non-positive and extreme ids, and languages outside 0 and 1, must give the marker rather than
  // another entry's text.
  for (const Case &c : cases)
    EXPECT_EQ(GetCatalogText(c.id, c.language), kMissingCatalogText) << c.id << " " << c.language;
}

TEST_F(MessageCatalog, SiteStateTexts) {
  struct Case {
    int code;
    int id;
  };
  // Codes 0, 1, 5 and 9 give 1000 plus the code. Codes 10 to 13 give 1015 to 1018, and 14 shares
  // 1018. Codes 15, 100 and 255, and also -1 and 256, fall back to 1010.
  const Case cases[] = {{0, 1000},  {1, 1001},  {5, 1005},  {9, 1009},   {10, 1015},  {11, 1016}, {12, 1017},
                        {13, 1018}, {14, 1018}, {15, 1010}, {100, 1010}, {255, 1010}, {-1, 1010}, {256, 1010}};
  for (const Case &c : cases) {
    EXPECT_EQ(skimbolt::SiteStateTextId(c.code), c.id) << c.code;
    // SiteStateText must equal the current-language text of the id chosen by SiteStateTextId.
    EXPECT_EQ(skimbolt::SiteStateText(c.code), GetCatalogText(c.id)) << c.code;
  }
  // Pins the exact English wording for two codes, not only the id mapping.
  EXPECT_EQ(skimbolt::SiteStateText(13), "recycling");
  EXPECT_EQ(skimbolt::SiteStateText(3), "inaccessible : no response");
}

// Every settings-file problem but None has a text in both languages that names the
// report's path (its one %s).
TEST_F(MessageCatalog, HiveProblemTexts) {
  using skimbolt::THiveProblem;
  // None maps to id 0, which OutOfRangeKeysGiveTheMarker shows has no text.
  EXPECT_EQ(skimbolt::HiveProblemTextId(THiveProblem::None), 0);
  for (THiveProblem problem : {THiveProblem::Damaged, THiveProblem::NewerFormat, THiveProblem::NotSetAside,
                               THiveProblem::SaveFailed, THiveProblem::FolderFailed}) {
    const int id = skimbolt::HiveProblemTextId(problem);
    for (int language : {kEnglish, kFrench}) {
      const std::string text = GetCatalogText(id, language);
      EXPECT_NE(text, kMissingCatalogText) << static_cast<int>(problem);
      // Exactly one %s per text, the slot for the report's path.
      EXPECT_EQ(Count(text, "%s"), 1u) << static_cast<int>(problem) << " " << text;
    }
  }
}

TEST_F(MessageCatalog, RuleOriginTexts) {
  struct Case {
    const char *letter;
    const char *english;
  };
  // Only the single capitals G, U and C get their own text. S, lower case, empty and two-letter
  // values all give "System rule".
  const Case cases[] = {{"G", "Generic rule"}, {"U", "User rule"}, {"C", "Community rule"},
                        {"S", "System rule"},  {"g", "System rule"}, {"", "System rule"},
                        {"GU", "System rule"}};
  for (const Case &c : cases) EXPECT_EQ(skimbolt::RuleOriginText(c.letter), c.english) << c.letter;
  // Nothing is restored here because TearDown sets English again.
  skimbolt::SetCurrentLanguage(kFrench);
  EXPECT_EQ(skimbolt::RuleOriginText("U"), "R\xc3\xa8gle personnelle");
}

TEST_F(MessageCatalog, DecorateLink) {
  // The query inserted at every '$'. The percent-encoded component follows it directly after the
  // trailing CTRL_.
  const std::string query =
      "?utm_source=Skimbolt1&utm_medium=software&utm_campaign=Desktop_Edition&utm_content=CTRL_";
  struct Case {
    std::string address, component, want;
  };
  // Each '$' becomes the query plus the component, and text after a '$' is kept. An address with
  // no '$' is returned unchanged. The component is percent-encoded: space gives %20, & gives %26,
  // = gives %3D.
  const Case cases[] = {
      {"https://h/en/home.html$", "HomePage", "https://h/en/home.html" + query + "HomePage"},
      {"https://h/a$b$", "Help", "https://h/a" + query + "Help" + "b" + query + "Help"},
      {"https://h/plain.html", "Help", "https://h/plain.html"},
      {"", "Help", ""},
      {"$", "A b&c=d", query + "A%20b%26c%3Dd"},
  };
  for (const Case &c : cases) EXPECT_EQ(skimbolt::DecorateLink(c.address, c.component), c.want) << c.address;
}

TEST_F(MessageCatalog, MakerPageAddresses) {
  const std::string host(skimbolt::MakerHost);
  for (int id : {3218, 3219, 3220, 3221, 3222, 3230, 3231, 3232, 3233, 3247}) {
    for (int language : {kEnglish, kFrench}) {
      const std::string address = GetCatalogText(id, language);
      // Each address starts with MakerHost and the language folder, and ends with its single '$',
      // the spot DecorateLink fills.
      const std::string start = host + (language == kFrench ? "/fr/" : "/en/");
      EXPECT_EQ(address.substr(0, start.size()), start) << Name(id, language);
      EXPECT_EQ(Count(address, "$"), 1u) << Name(id, language);
      EXPECT_EQ(address.back(), '$') << Name(id, language);
    }
  }
  // The current language is English here, so /fr/ shows HardwarePageAddress takes its folder from
  // the argument.
  EXPECT_NE(skimbolt::HardwarePageAddress(kFrench).find("/fr/"), std::string::npos);
  EXPECT_NE(skimbolt::HardwarePageAddress(kEnglish).find("/en/"), std::string::npos);
}

// Fixed 800x600 size handed to SetScreenSizeProvider in place of the machine's screen.
skimbolt::ScreenSize SmallScreen() { return {800, 600}; }

TEST_F(MessageCatalog, ComposedWarningTexts) {
  for (int language : {kEnglish, kFrench}) {
    const std::string hardware = skimbolt::HardwarePageAddress(language);
    // The catalog must compose each link as the decorated hardware page inside an href attribute,
    // with the dialog name as component.
    const std::string monoLink = "href=\"" + skimbolt::DecorateLink(hardware, "MonoProcWarningDlg") + "\"";
    const std::string resolutionLink = "href=\"" + skimbolt::DecorateLink(hardware, "ResolutionDlg") + "\"";
    EXPECT_EQ(Count(GetCatalogText(5070, language), monoLink), 1u) << Name(5070, language);

    const std::string defaultSize = GetCatalogText(5072, language);
    EXPECT_EQ(Count(defaultSize, resolutionLink), 1u) << Name(5072, language);
    // With no provider installed, text 5072 contains 1280.
    EXPECT_NE(defaultSize.find("1280"), std::string::npos) << Name(5072, language);

    skimbolt::SetScreenSizeProvider(&SmallScreen);
    // The same id looked up after installing the provider now holds 800 and 600, so the screen
    // pieces are filled at lookup time.
    const std::string small = GetCatalogText(5072, language);
    EXPECT_NE(small.find("800"), std::string::npos) << Name(5072, language);
    EXPECT_NE(small.find("600"), std::string::npos) << Name(5072, language);
    EXPECT_EQ(small.find("{"), std::string::npos) << Name(5072, language);
    // Reset inside the loop so the French pass again starts from the default size.
    skimbolt::SetScreenSizeProvider(nullptr);
  }
  skimbolt::SetScreenSizeProvider(&SmallScreen);
  // The provider is left installed here because TearDown clears it. rfind at position 0 tests the
  // prefix.
  EXPECT_EQ(GetCatalogText(5072, kEnglish).rfind("Your screen resolution is 800x600. Skimbolt can work", 0), 0u);
}

TEST_F(MessageCatalog, NoPieceLeftUnfilled) {
  for (const auto &[key, entry] : skimbolt::LoadedCatalog().entries) {
    const std::string text = GetCatalogText(entry.id, entry.language);
    // A brace left in a looked-up text means a data piece was not filled or not recognized. The
    // check runs with the default screen size.
    EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << Name(entry.id, entry.language) << ": " << text;
  }
}

TEST_F(MessageCatalog, FormatCatalog) {
  using skimbolt::FormatCatalog;
  struct Case {
    std::string got, want;
  };
  // Both %s and %d take the next argument whatever its type, and %% gives one %. A placeholder
  // with no argument left stays as written, and extra arguments are dropped. Substituted text is
  // not rescanned, so an argument "%s" survives. Other % sequences and a lone % stay, a null char
  // pointer gives empty text, and 4294967295u prints unwrapped.
  const Case cases[] = {
      {FormatCatalog("a %s b", {"x"}), "a x b"},
      {FormatCatalog("%d sites and %d pages", {3, 4}), "3 sites and 4 pages"},
      {FormatCatalog("%s", {std::string("owned")}), "owned"},
      {FormatCatalog("%d", {-42}), "-42"},
      {FormatCatalog("%d", {4294967295u}), "4294967295"},
      {FormatCatalog("%s", {7}), "7"},
      {FormatCatalog("%d", {"text"}), "text"},
      {FormatCatalog("100%%", {}), "100%"},
      {FormatCatalog("%%s", {"x"}), "%s"},
      {FormatCatalog("%s and %s", {"x"}), "x and %s"},
      {FormatCatalog("%s", {"x", "y"}), "x"},
      {FormatCatalog("%s %s", {"%s", "z"}), "%s z"},
      {FormatCatalog("50% off %", {"x"}), "50% off %"},
      {FormatCatalog("%x %n %s", {"y"}), "%x %n y"},
      {FormatCatalog("(%dème tentative)", {2}), "(2ème tentative)"},
      {FormatCatalog("", {"x"}), ""},
      {FormatCatalog("%s", {static_cast<const char *>(nullptr)}), ""},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);

  // Real catalog texts: 512 takes a string then a number, and 509 in French takes one number.
  EXPECT_EQ(FormatCatalog(GetCatalogText(512, kEnglish), {"http://127.0.0.1/b", 301}),
            " : redirected to http://127.0.0.1/b with code 301");
  EXPECT_EQ(FormatCatalog(GetCatalogText(509, kFrench), {2}), " : acquisition de l'en-t\xc3\xaate (2\xc3\xa8me tentative)");
}

// Lookups from several threads while the language flips: every result is the English
// or the French text, never a mix or the marker.
TEST_F(MessageCatalog, ConcurrentLookupsWhileLanguageFlips) {
  const std::vector<int> ids = {1000, 1018, 501, 3082, 3090, 5072};
  std::map<int, std::pair<std::string, std::string>> expected;
  // Expected texts are read before any thread starts, so the threads only read this map.
  for (int id : ids) expected[id] = {GetCatalogText(id, kEnglish), GetCatalogText(id, kFrench)};

  // Each reader does a fixed number of lookups; the language flips until all are done.
  constexpr int kReaders = 4;
  constexpr int kLookups = 5000;
  std::atomic<int> finished{0};
  std::atomic<int> wrong{0};
  std::atomic<bool> flipping{false};
  std::atomic<long> flips{0};
  constexpr long kMinFlips = 50;
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    // t is captured by value to offset each reader's id rotation. The rest is shared by reference
    // and outlives the threads because they are joined below.
    readers.emplace_back([&, t] {
      // Start reading only once the language is flipping, so the lookups
      // really race with the switch.
      while (!flipping.load()) std::this_thread::yield();
      // Keep reading until enough switches happened during the reads.
      for (int round = 0; round < kLookups || flips.load() < kMinFlips; ++round) {
        // (round + t) % 6 cycles through the ids, starting at a different one for each reader.
        const int id = ids[static_cast<std::size_t>(round + t) % ids.size()];
        const std::string text = GetCatalogText(id);
        const auto &pair = expected.at(id);
        // A result matching neither language is counted, not asserted in the worker. The total is
        // checked after the join.
        if (text != pair.first && text != pair.second) wrong.fetch_add(1);
      }
      finished.fetch_add(1);
    });
  }
  // Releases the readers once the main thread is ready to switch.
  flipping.store(true);
  while (finished.load() < kReaders) skimbolt::SetCurrentLanguage(++flips % 2 ? kFrench : kEnglish);
  for (auto &t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
