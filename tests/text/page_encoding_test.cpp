// The encoding of a fetched page: labels, the Content-Type charset, the
// byte-order mark, the prescan of meta declarations, XML declarations, the
// order in which they count, and the page turned into UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EmbeddedData.h"
#include "text/PageEncoding.h"

namespace skimbolt {
namespace {

using E = TTextEncoding;

// Labels are matched case-insensitively after surrounding whitespace is trimmed; ascii and latin1
// labels map to Windows1252. A close misspelling, an empty string or an inner space gives nullopt.
TEST(PageEncodingTest, LabelsMeanWhatBrowsersReadThemAs) {
  struct Case {
    const char *label;
    std::optional<E> encoding;
  };
  const std::vector<Case> cases = {
      {"latin1", E::Windows1252},     {"ISO-8859-1", E::Windows1252}, {"ascii", E::Windows1252},
      {"us-ascii", E::Windows1252},   {"iso_8859-1:1987", E::Windows1252},
      {"utf8", E::Utf8},              {"unicode-1-1-utf-8", E::Utf8}, {" UTF-8\t\n", E::Utf8},
      {"iso-8859-9", E::Windows1254}, {"sjis", E::ShiftJis},          {"gb2312", E::Gbk},
      {"koi8-ru", E::Koi8U},          {"utf-16", E::Utf16Le},         {"unicodefffe", E::Utf16Be},
      {"hz-gb-2312", E::Replacement}, {"tis-620", E::Windows874},     {"x-user-defined", E::UserDefined},
      {"latin-1", std::nullopt},      {"utf-9", std::nullopt},        {"", std::nullopt},
      {"utf 8", std::nullopt},
  };
  // The label is quoted in the message so that its whitespace stays visible.
  for (const auto &c : cases) EXPECT_EQ(EncodingOfLabel(c.label), c.encoding) << "\"" << c.label << "\"";
}

// Each non-comment line of the embedded table begins with an encoding name, which must be known
// both as a name and as a label of itself.
TEST(PageEncodingTest, EveryEncodingOfTheLabelTableIsKnown) {
  // A name this build does not know would leave its labels unread.
  const std::string_view table = data::Find("text/encoding_labels.txt");
  ASSERT_FALSE(table.empty());
  std::size_t lines = 0;
  // The last line may lack a newline; at then passes table.size() and the loop ends.
  for (std::size_t at = 0; at < table.size();) {
    std::size_t end = table.find('\n', at);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = table.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // With no space, find returns npos and the whole line is taken as the name.
    const std::string_view name = line.substr(0, line.find(' '));
    EXPECT_TRUE(TextEncodingOfName(name)) << name;
    // The name is a label of its own encoding.
    EXPECT_EQ(EncodingOfLabel(name), TextEncodingOfName(name)) << name;
    ++lines;
  }
  // The table lists one line per encoding, so its line count must equal kTextEncodingCount.
  EXPECT_EQ(lines, kTextEncodingCount);
}

// Parameter names match case-insensitively, spaces may surround "=", and the value may be quoted.
// A "charset=" inside another parameter's quoted value and a parameter without a value are
// skipped. A missing, empty or unknown charset gives nullopt.
TEST(PageEncodingTest, CharsetOfTheContentType) {
  struct Case {
    const char *contentType;
    std::optional<E> encoding;
  };
  const std::vector<Case> cases = {
      {"text/html; charset=ISO-8859-1", E::Windows1252},
      {"text/html;charset=\"utf-8\"", E::Utf8},
      {"text/html; q=1; CHARSET = koi8-r", E::Koi8R},
      {"text/html; note=\"a;charset=koi8-r\"; charset=utf-8", E::Utf8},
      {"text/html; flag; charset=windows-1251", E::Windows1251},
      {"text/html", std::nullopt},
      {"", std::nullopt},
      {"text/html; charset=bogus", std::nullopt},
      {"text/html; charset=", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(EncodingOfContentType(c.contentType), c.encoding) << c.contentType;
}

TEST(PageEncodingTest, PrescanFindsMetaDeclarations) {
  struct Case {
    std::string page;
    std::optional<E> encoding;
  };
  // The prescan maps a UTF-16 label to Utf8 and x-user-defined to Windows1252. With duplicate
  // charset attributes, the first wins. "<!-->" closes a comment at once.
  const std::vector<Case> cases = {
      {"<meta charset=\"utf-8\">", E::Utf8},
      {"<html><head><META CHARSET='ISO-8859-2'>", E::Iso8859_2},
      {"<meta charset=koi8-r>", E::Koi8R},
      {"<meta/charset=utf-8>", E::Utf8},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", E::Windows1251},
      {"<meta content=\"text/html; charset=windows-1251\" http-equiv=content-type>", E::Windows1251},
      {"<meta http-equiv=\"content-type\" content=\"text/html; charset = 'iso-8859-5'\">", E::Iso8859_5},
      // A content charset counts only with the Content-Type pragma.
      {"<meta content=\"text/html; charset=windows-1251\">", std::nullopt},
      {"<meta name=\"description\" content=\"charset=koi8-r\"><meta charset=\"utf-8\">", E::Utf8},
      // Comments, and attribute values of other tags, hide what they hold.
      {"<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">", E::Utf8},
      {"<!--><meta charset=\"koi8-r\">", E::Koi8R},
      {"<div title=\"<meta charset=koi8-r>\"><meta charset=\"utf-8\">", E::Utf8},
      {"<?php <meta charset=koi8-r> ?><meta charset=\"utf-8\">", E::Utf8},
      // A label that is not known passes to the next declaration.
      {"<meta charset=\"bogus\"><meta charset=\"koi8-r\">", E::Koi8R},
      {"<meta charset=\"koi8-r\" charset=\"utf-8\">", E::Koi8R},
      {"<meta charset=\"utf-16le\">", E::Utf8},
      {"<meta charset=\"x-user-defined\">", E::Windows1252},
      {"<metadata charset=\"koi8-r\">", std::nullopt},
      {"<p>no declaration at all</p>", std::nullopt},
      {"<meta charset=\"koi8-r\"", std::nullopt},  // the tag is not complete
      {"", std::nullopt},
      // Each attribute and each meta read afresh: a long value before, an
      // attribute of an earlier meta seen again in a later one.
      {"<a title=\"a title far longer than a few bytes\" href=x><meta http-equiv=\"Content-Type\" "
       "content=\"text/html; charset=koi8-r\">",
       E::Koi8R},
      {"<meta charset=\"no-such-label\"><meta charset=\"koi8-r\">", E::Koi8R},
      {"<meta name=\"description\" content=\"a description longer than the small buffer\">"
       "<meta content=\"text/html; charset=koi8-r\">",
       std::nullopt},  // content without http-equiv in its own meta
  };
  for (const auto &c : cases) EXPECT_EQ(PrescanMetaEncoding(c.page), c.encoding) << c.page;
}

TEST(PageEncodingTest, PrescanReadsOnlyTheFirstKilobyte) {
  const std::string tag = "<meta charset=\"koi8-r\">";
  // The tag ends on the last byte the prescan reads, or one byte later.
  const std::string fits = std::string(kEncodingPrescanBytes - tag.size(), ' ') + tag;
  const std::string cut = std::string(kEncodingPrescanBytes - tag.size() + 1, ' ') + tag;
  EXPECT_EQ(PrescanMetaEncoding(fits), E::Koi8R);
  EXPECT_EQ(PrescanMetaEncoding(cut), std::nullopt);
  // With the meta out of reach and no header charset, sniffing falls back to Windows1252.
  EXPECT_EQ(SniffPageEncoding(cut, "text/html").Encoding, E::Windows1252);
  // A comment left open at the end of the first kilobyte hides everything.
  EXPECT_EQ(PrescanMetaEncoding("<!--" + std::string(kEncodingPrescanBytes, 'x') + "-->" + tag), std::nullopt);
}

TEST(PageEncodingTest, WhichDeclarationWins) {
  struct Case {
    const char *name;
    std::string bytes;
    std::string contentType;
    E encoding;
    TEncodingSource source;
  };
  const std::string meta = "<meta charset=\"koi8-r\">";
  // Precedence is byte-order mark, then Content-Type charset, then XML declaration, then meta,
  // then default. An unknown header label passes on to the meta. An XML declaration without an
  // encoding yields Utf8 only when no meta follows it, and "<?xml-stylesheet" is not a
  // declaration.
  const std::vector<Case> cases = {
      {"BOM over header", "\xEF\xBB\xBF" + meta, "text/html; charset=iso-8859-2", E::Utf8,
       TEncodingSource::ByteOrderMark},
      {"UTF-16BE BOM", "\xFE\xFF", "text/html; charset=utf-8", E::Utf16Be, TEncodingSource::ByteOrderMark},
      {"UTF-16LE BOM", "\xFF\xFE" + meta, "", E::Utf16Le, TEncodingSource::ByteOrderMark},
      {"header over meta", meta, "text/html; charset=ISO-8859-1", E::Windows1252, TEncodingSource::Transport},
      {"unknown header label", meta, "text/html; charset=bogus", E::Koi8R, TEncodingSource::MetaDeclaration},
      {"meta", meta, "text/html", E::Koi8R, TEncodingSource::MetaDeclaration},
      {"nothing declared", "<p>caf\xE9</p>", "text/html", E::Windows1252, TEncodingSource::Default},
      {"XML declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><rss/>", "application/rss+xml",
       E::Iso8859_2, TEncodingSource::XmlDeclaration},
      {"XML declaration over meta", "<?xml version='1.0' encoding='windows-1251'?>" + meta, "", E::Windows1251,
       TEncodingSource::XmlDeclaration},
      {"XML without encoding", "<?xml version=\"1.0\"?><feed/>", "text/xml", E::Utf8,
       TEncodingSource::XmlDeclaration},
      {"XML without encoding, meta", "<?xml version=\"1.0\"?>" + meta, "", E::Koi8R,
       TEncodingSource::MetaDeclaration},
      {"header over XML", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", "text/xml; charset=utf-8", E::Utf8,
       TEncodingSource::Transport},
      {"not a declaration", "<?xml-stylesheet href=\"a\"?>", "", E::Windows1252, TEncodingSource::Default},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TPageEncoding sniffed = SniffPageEncoding(c.bytes, c.contentType);
    EXPECT_EQ(sniffed.Encoding, c.encoding);
    EXPECT_EQ(sniffed.Source, c.source);
  }
}

TEST(PageEncodingTest, PagesComeOutAsUtf8) {
  struct Case {
    const char *name;
    std::string bytes;
    std::string contentType;
    std::string text;
    std::size_t replaced;
  };
  // Undeclared bytes decode as Windows1252, so 0x80 becomes the euro sign. A byte-order mark is
  // removed from the text and overrides the header. Each malformed UTF-8 byte becomes U+FFFD and
  // is counted in Replaced.
  const std::vector<Case> cases = {
      {"undeclared", "caf\xE9 \x80", "text/html", "caf\xC3\xA9 \xE2\x82\xAC", 0},
      {"latin-1 header", "caf\xE9", "text/html; charset=iso-8859-1", "caf\xC3\xA9", 0},
      {"UTF-8 BOM dropped", "\xEF\xBB\xBF" "caf\xC3\xA9", "text/html; charset=iso-8859-1", "caf\xC3\xA9", 0},
      {"UTF-16LE BOM dropped", std::string("\xFF\xFE" "a\0\xE9\0", 6), "", "a\xC3\xA9", 0},
      {"malformed UTF-8", "<meta charset=utf-8>caf\xE9!", "", "<meta charset=utf-8>caf\xEF\xBF\xBD!", 1},
      {"KOI8-R meta", "<meta charset=koi8-r>\xC1", "", "<meta charset=koi8-r>\xD0\xB0", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TPageText page = DecodePage(c.bytes, c.contentType);
    EXPECT_EQ(page.Text, c.text);
    EXPECT_EQ(page.Replaced, c.replaced);
    EXPECT_FALSE(page.Cut);
  }
}

TEST(PageEncodingTest, TheBoundHoldsForTheDecodedText) {
  // Four bytes of text at most: the page's text, its byte-order mark left out.
  struct Case {
    const char *name;
    std::string bytes;
    std::string text;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"undeclared, grown past the bound", "caf\xE9", "caf", true},
      {"the mark does not count", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf", true},
      {"the mark does not count, fits", "\xEF\xBB\xBF" "ca\xC3\xA9", "ca\xC3\xA9", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument bounds the decoded text at 4 bytes. "caf\xE9" grows to 5 bytes, so it is
    // cut after "caf" rather than inside the two-byte character; "ca\xC3\xA9" is exactly 4 bytes
    // and stays whole.
    const TPageText page = DecodePage(c.bytes, "text/html", 4);
    EXPECT_EQ(page.Text, c.text);
    EXPECT_EQ(page.Cut, c.cut);
  }
}

TEST(PageEncodingTest, PagesThatReadAsThemselvesKeepTheirBuffer) {
  // A valid UTF-8 page, and a page of plain ASCII declaring nothing, are
  // validated, not copied.
  const std::string body = "<p>" + std::string(4096, 'x') + "</p>";
  // One page declares UTF-8 and holds valid UTF-8. The other is plain ASCII that declares nothing,
  // so it falls to Windows1252 yet reads the same.
  for (const std::string &page : {"<meta charset=\"utf-8\">caf\xC3\xA9" + body, "<p>plain</p>" + body}) {
    SCOPED_TRACE(page.substr(0, 30));
    std::string bytes = page;
    // The pointer is taken before the move so it can show that Text owns the same buffer
    // afterwards.
    const char *buffer = bytes.data();
    const TPageText decoded = DecodePage(std::move(bytes), "text/html");
    EXPECT_EQ(decoded.Text, page);
    EXPECT_EQ(decoded.Text.data(), buffer) << "the page must not be copied";
  }
}

}  // namespace
}  // namespace skimbolt
