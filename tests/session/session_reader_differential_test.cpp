// The session reader against the frozen copy of the reader it replaced: the
// same document (description, settings, sites, option values, counters) and
// the same error code for the fixtures, for sessions from a seeded generator,
// and for damaged copies of them (cut short, bytes changed, end tags lost,
// code-page bytes, entities, letter case and line ends changed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceSessionReader.h"
#include "TestFiles.h"
#include "config/Options.h"
#include "session/VORXFormat.h"
#include "session/VORXManager.h"

namespace skimbolt {
namespace {

using testing::ReadFileBytes;

// What differs between two documents, for the failure message.
std::string Difference(const TVORXDocument &a, const TVORXDocument &b) {
  std::ostringstream out;
  if (a.Error != b.Error) out << " error " << static_cast<int>(a.Error) << " / " << static_cast<int>(b.Error);
  if (!(a.Description == b.Description)) out << " description";
  if (a.HasSettings != b.HasSettings || a.Integers != b.Integers || a.Booleans != b.Booleans) out << " settings";
  if (a.Sites.size() != b.Sites.size()) {
    out << " sites " << a.Sites.size() << " / " << b.Sites.size();
  } else {
    for (std::size_t i = 0; i < a.Sites.size(); ++i) {
      if (a.Sites[i].Url != b.Sites[i].Url) out << " url of site " << i << " '" << a.Sites[i].Url << "' / '" << b.Sites[i].Url << "'";
      for (std::size_t k = 0; k < kVORXSiteOptionCount; ++k)
        if (a.Sites[i].Value(k) != b.Sites[i].Value(k))
          out << " site " << i << " option " << VORXSiteOptionElements()[k].Element;
    }
  }
  if (a.LostSiteBlocks != b.LostSiteBlocks || a.RecoveredSites != b.RecoveredSites ||
      a.RefusedSites != b.RefusedSites || a.RepairedOptions != b.RepairedOptions)
    out << " counters";
  return out.str();
}

class SessionReaderDifferentialTest : public ::testing::Test {
 protected:
  SessionReaderDifferentialTest() : options_(TOptions::CreateDefaults()) {
    // Bounds read from the options take part in the clamping.
    options_->SetParameter("WalkerAllowedMaxSite", 15);
  }

  // Both readers on `bytes`, with and without the description; true when
  // they agree (a failure names `what`).
  bool Agree(const std::string &bytes, const std::string &what) {
    bool same = true;
    for (const bool withDescription : {true, false}) {
      const TVORXDocument expected =
          reference_reader::ParseDocument(reference_reader::DecodeDocument(bytes), withDescription, *options_);
      TVORXManager manager(*options_);
      const TVORXDocument actual = manager.ParseDocument(bytes, withDescription);
      EXPECT_EQ(manager.ErrorCode(), actual.Error) << what;
      seen_.push_back(actual.Error);
      if (!(actual == expected)) {
        ADD_FAILURE() << what << (withDescription ? " (file)" : " (clipboard)") << ":" << Difference(actual, expected);
        same = false;
      }
    }
    std::string storage;
    const bool signature = HasVORXSignature(DecodeVORXDocument(bytes, storage));
    EXPECT_EQ(signature, reference_reader::HasSignature(reference_reader::DecodeDocument(bytes))) << what;
    ++compared_;
    return same;
  }

  // Errors met over the comparisons, so that a corpus is known to reach them.
  bool Seen(TVORXError error) const { return std::find(seen_.begin(), seen_.end(), error) != seen_.end(); }

  std::unique_ptr<TOptions> options_;
  std::size_t compared_ = 0;
  std::vector<TVORXError> seen_;
};

// A session document from a seeded generator: the layout the program writes,
// with values drawn from pools of good and bad ones, tag names in any
// letter case, other line ends and indents, elements left out and blocks
// repeated.
class SessionGenerator {
 public:
  explicit SessionGenerator(unsigned seed) : random_(seed) {}

  std::string Next() {
    std::string out;
    if (Chance(10)) out += "\xEF\xBB\xBF";
    Line(out, 0, std::string(kVORXDeclaration));
    Line(out, 1, Tag("<VORX>"));
    Line(out, 2, Tag("<Signature>"));
    Element(out, "Manager", Pick({"VORX Manager", "vorx manager", "Other Manager", "", " VORX Manager "}, 85), 3);
    Element(out, "Version", "1.04", 3);
    Line(out, 2, Tag("</Signature>"));
    if (Chance(80)) {
      Line(out, 2, Tag("<Description>"));
      Element(out, "Author", Text(), 3);
      Element(out, "WebSite", Text(), 3);
      Element(out, "Mail", Text(), 3);
      Cdata(out, "Comment", "en", Text());
      Cdata(out, "Comment", "fr", Text());
      Element(out, "PopUp", Boolean(), 3);
      Line(out, 2, Tag("</Description>"));
    }
    if (Chance(60)) {
      Line(out, 2, Tag("<Settings>"));
      for (const auto &element : VORXSettingElements())
        if (!Chance(5)) Element(out, element.Element, element.Kind == TVORXValueKind::Boolean ? Boolean() : Integer(), 3);
      Line(out, 2, Tag("</Settings>"));
    }
    Line(out, 2, Tag("<SiteList>"));
    const int sites = static_cast<int>(random_() % 7);
    std::string previous;
    for (int i = 0; i < sites; ++i) {
      std::string block;
      if (!previous.empty() && Chance(15)) {
        block = previous;  // the same block again
      } else {
        Line(block, 3, Tag("<Site>"));
        if (!Chance(5)) Element(block, "Url", Url(), 4);
        Line(block, 4, Tag("<Options>"));
        for (const auto &element : VORXSiteOptionElements()) {
          if (Chance(3)) continue;
          std::string value = element.Kind == TVORXValueKind::Boolean   ? Boolean()
                              : element.Kind == TVORXValueKind::Integer ? Integer()
                                                                        : Text();
          Element(block, element.Element, value, 5);
          // Now and then the element twice: the first one counts.
          if (Chance(2)) Element(block, element.Element, Chance(50) ? value + "1" : std::string(), 5);
        }
        Line(block, 4, Tag("</Options>"));
        Line(block, 3, Tag("</Site>"));
      }
      out += block;
      previous = block;
    }
    Line(out, 2, Tag("</SiteList>"));
    Line(out, 1, Tag("</VORX>"));
    return out;
  }

  unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }

 private:
  bool Chance(unsigned percent) { return random_() % 100 < percent; }

  std::string Pick(std::initializer_list<const char *> pool, unsigned firstPercent = 0) {
    if (firstPercent > 0 && Chance(firstPercent)) return *pool.begin();
    return *(pool.begin() + random_() % pool.size());
  }

  std::string Boolean() { return Pick({"True", "False", "true", "FALSE", "yes", "", " True ", "Tru&#101;"}, 70); }
  std::string Integer() {
    return Pick({"3", "0", "-4", "150", "20000", "99999999999", "0x10", "+7", "", "2x", "&#52;"}, 40);
  }
  std::string Url() {
    return Pick({"http://a.example/", "https://b.example/p?x=1&amp;y=2", "http://c.example/?q=1&y=2",
                 "ftp://no.example/", "", "http://caf\xc3\xa9.example/", "http://caf\xe9.example/",
                 "  http://pad.example/  ", "http://\xe4\xb8\x80.example/", "javascript:alert(1)",
                 "http://d.example/&lt;b&gt;", "http://e.example/&#x4E00;", "http://f.example/&bogus;"},
                30);
  }
  std::string Text() {
    return Pick({"all", "html|xml", "A &amp; B &lt;c&gt;", "ends ]]> inside", "S\xc3\xa9" "ance",
                 "S\xe9" "ance", "-", "", "  spaced  ", "&#233;t&#xE9;", "&amp", "\xe2\x82\xac uro"},
                30);
  }

  // A tag with its letters in a random case now and then.
  std::string Tag(std::string tag) {
    if (!Chance(5)) return tag;
    for (char &c : tag)
      if (Chance(50)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tag;
  }

  void Line(std::string &out, int indent, const std::string &text) {
    const unsigned style = Below(20);
    out.append(style == 0 ? 0 : static_cast<std::size_t>(indent), style == 1 ? '\t' : ' ');
    out += text;
    out += style == 2 ? "\n" : style == 3 ? "\t" : "\r\n";
  }
  void Element(std::string &out, std::string_view name, const std::string &value, int indent) {
    const std::string n(name);
    Line(out, indent, Tag("<" + n + ">") + value + Tag("</" + n + ">"));
  }
  void Cdata(std::string &out, std::string_view name, const std::string &lang, const std::string &value) {
    const std::string n(name);
    Line(out, 3, Tag("<" + n + " Lang=\"" + lang + "\">") + "<![CDATA[" + value + "]]>" + Tag("</" + n + ">"));
  }

  std::mt19937 random_;
};

TEST_F(SessionReaderDifferentialTest, FixturesReadTheSame) {
  const std::filesystem::path root = SKIMBOLT_SOURCE_DIR;
  std::size_t files = 0;
  for (const auto &folder : {root / "tests/session/golden", root / "fuzz/corpus/fuzz_session"}) {
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
      const std::string bytes = ReadFileBytes(entry.path());
      Agree(bytes, entry.path().string());
      ++files;
    }
  }
  EXPECT_GE(files, 2u);
}

TEST_F(SessionReaderDifferentialTest, GeneratedSessionsReadTheSame) {
  SessionGenerator generator(20261213);
  for (int i = 0; i < 600; ++i) {
    const std::string bytes = generator.Next();
    if (!Agree(bytes, "generated session " + std::to_string(i))) break;
  }
  // The generator reaches the codes that matter.
  EXPECT_TRUE(Seen(TVORXError::None));
  EXPECT_TRUE(Seen(TVORXError::Repairable));
  EXPECT_TRUE(Seen(TVORXError::NotASession));
}

TEST_F(SessionReaderDifferentialTest, DamagedSessionsReadTheSame) {
  SessionGenerator generator(7);
  const std::string golden =
      ReadFileBytes(std::filesystem::path(SKIMBOLT_SOURCE_DIR) / "tests/session/golden/two-sites.vorx");
  std::vector<std::string> sources = {golden};
  for (int i = 0; i < 4; ++i) sources.push_back(generator.Next());

  for (std::size_t s = 0; s < sources.size(); ++s) {
    const std::string &whole = sources[s];
    const std::string name = "source " + std::to_string(s);
    // Cut short every few bytes.
    for (std::size_t length = 0; length < whole.size(); length += 1 + generator.Below(7))
      if (!Agree(whole.substr(0, length), name + " cut at " + std::to_string(length))) return;
    // Single bytes changed to markup, blanks, code-page and control bytes.
    const std::string replacements = std::string("<>/&;]![ \t\r\nxX\xe9\xc3\x80", 18) + std::string(1, '\0');
    for (int i = 0; i < 300 && !whole.empty(); ++i) {
      std::string damaged = whole;
      const std::size_t at = generator.Below(static_cast<unsigned>(damaged.size()));
      damaged[at] = replacements[generator.Below(static_cast<unsigned>(replacements.size()))];
      if (!Agree(damaged, name + " byte " + std::to_string(at) + " changed")) return;
    }
    // Each end tag lost in turn; each start tag lost in turn.
    for (std::size_t at = whole.find('<'); at != std::string::npos; at = whole.find('<', at + 1)) {
      const std::size_t close = whole.find('>', at);
      if (close == std::string::npos) break;
      std::string damaged = whole;
      damaged.erase(at, close - at + 1);
      if (!Agree(damaged, name + " tag at " + std::to_string(at) + " lost")) return;
    }
    // Code-page bytes, entities and foreign markup put in at random places.
    const std::vector<std::string> insertions = {"\xe9", "\xc3\xa9", "\xff\xfe", "&amp;", "&#233;", "&#x4E00;",
                                                 "&lt;Site&gt;", "<Site>", "</Site>", "<Url>http://x.example/</Url>",
                                                 "<![CDATA[", "]]>", "<PageRetry>", "</Options>", "\xEF\xBB\xBF"};
    for (int i = 0; i < 300; ++i) {
      std::string damaged = whole;
      damaged.insert(generator.Below(static_cast<unsigned>(damaged.size() + 1)),
                     insertions[generator.Below(static_cast<unsigned>(insertions.size()))]);
      if (!Agree(damaged, name + " insertion " + std::to_string(i))) return;
    }
  }
  EXPECT_TRUE(Seen(TVORXError::Truncated));
  EXPECT_TRUE(Seen(TVORXError::Repairable));
  EXPECT_GT(compared_, 3000u);
}

}  // namespace
}  // namespace skimbolt
