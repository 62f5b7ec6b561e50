// Text in the web's encodings turned into UTF-8: the converter of each
// encoding, undecodable bytes, and the shortcut for text that is already
// valid UTF-8 against the full conversion.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"

namespace skimbolt {
namespace {

std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

const std::string kFffd = "\xEF\xBF\xBD";

TEST(TextEncodingTest, NamesAndConvertersOfEveryEncoding) {
  for (std::size_t i = 0; i < kTextEncodingCount; ++i) {
    const auto encoding = static_cast<TTextEncoding>(i);
    const std::string_view name = TextEncodingName(encoding);
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(TextEncodingOfName(name), encoding);
    if (encoding == TTextEncoding::Utf16Be || encoding == TTextEncoding::Utf16Le ||
        encoding == TTextEncoding::Replacement)
      continue;
    // Every other encoding of the web reads ASCII as ASCII: its converter
    // exists and is the one meant.
    EXPECT_EQ(ConvertToUtf8("<a href=\"/x\">", encoding).Text, "<a href=\"/x\">");
  }
  EXPECT_EQ(TextEncodingOfName("SHIFT_jis"), TTextEncoding::ShiftJis);
  EXPECT_FALSE(TextEncodingOfName("latin1"));  // a label, not a name
}

TEST(TextEncodingTest, DecodesTheWebsEncodings) {
  struct Case {
    TTextEncoding from;
    std::string bytes;
    std::string utf8;
    std::size_t replaced;
  };
  const std::vector<Case> cases = {
      {TTextEncoding::Windows1252, "caf\xE9 \x80 \x93x\x94", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D", 0},
      // The five bytes windows-1252 leaves unassigned read as C1 controls.
      {TTextEncoding::Windows1252, "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", 0},
      {TTextEncoding::Iso8859_2, "\xB1\xE6", "\xC4\x85\xC4\x87", 0},
      {TTextEncoding::Iso8859_6, "a\xA1" "b", "a" + kFffd + "b", 1},  // unassigned in the code page
      {TTextEncoding::Koi8R, "\xC1\xC2", "\xD0\xB0\xD0\xB1", 0},
      {TTextEncoding::ShiftJis, "\x82\xA0", "\xE3\x81\x82", 0},
      {TTextEncoding::EucJp, "\xA4\xA2", "\xE3\x81\x82", 0},
      {TTextEncoding::EucJp, "x\xA4", "x" + kFffd, 1},  // cut by the end
      {TTextEncoding::Iso2022Jp, "\x1B$B\x24\x22\x1B(Bz", "\xE3\x81\x82z", 0},
      {TTextEncoding::Gbk, "\xC4\xE3", "\xE4\xBD\xA0", 0},
      {TTextEncoding::Big5, "\xA4\x40", "\xE4\xB8\x80", 0},
      {TTextEncoding::EucKr, "\xB0\xA1", "\xEA\xB0\x80", 0},
      {TTextEncoding::Utf16Le, std::string("A\0\xE9\0", 4), "A\xC3\xA9", 0},
      {TTextEncoding::Utf16Be, std::string("\0A\xD8\x3D\xDE\x00", 6), "A\xF0\x9F\x98\x80", 0},
      // A lone surrogate, then the unit after it read again.
      {TTextEncoding::Utf16Le, std::string("\x00\xD8" "A\0", 4), kFffd + "A", 1},
      {TTextEncoding::Utf16Be, std::string("\0A\0", 3), "A" + kFffd, 1},
      {TTextEncoding::UserDefined, "a\x80\xFF", "a\xEF\x9E\x80\xEF\x9F\xBF", 0},
      {TTextEncoding::Replacement, "anything", kFffd, 1},
      {TTextEncoding::Replacement, "", "", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(TextEncodingName(c.from)) + " " + c.bytes);
    const TDecodedText decoded = DecodeToUtf8(c.bytes, c.from);
    EXPECT_EQ(decoded.Text, c.utf8);
    EXPECT_EQ(decoded.Replaced, c.replaced);
    EXPECT_TRUE(decoded.Converted);
  }
}

TEST(TextEncodingTest, MalformedUtf8BecomesOneReplacementPerMaximalPart) {
  struct Case {
    std::string bytes;
    std::string utf8;
    std::size_t validLength;
  };
  const std::string r = kFffd;
  const std::vector<Case> cases = {
      {"\x80", r, 0},
      {"ab\xC3", "ab" + r, 2},                                // cut by the end
      {"\xE2\x82" "A", r + "A", 0},                           // cut short: one replacement
      {"\xF0\x9F\x98" "A", r + "A", 0},
      {"\xC0\xAF", r + r, 0},                                 // overlong
      {"\xE0\x80\xAF", r + r + r, 0},                         // overlong
      {"\xED\xA0\x80", r + r + r, 0},                         // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r, 0},                 // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", r + r + r + r + r, 0},         // five-byte form
      {"caf\xC3\xA9\xFF", "caf\xC3\xA9" + r, 5},
      {"\xC3\xA9\xC3", "\xC3\xA9" + r, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Utf8ValidLength(c.bytes), c.validLength);
    const TDecodedText decoded = DecodeToUtf8(c.bytes, TTextEncoding::Utf8);
    EXPECT_EQ(decoded.Text, c.utf8);
    EXPECT_TRUE(decoded.Converted);
    EXPECT_EQ(decoded.Text, ConvertToUtf8(c.bytes, TTextEncoding::Utf8).Text);
  }
}

// The shortcut keeps valid UTF-8 as it is; the converter must agree with it
// byte for byte on every valid text, and both must give the same on text
// that is not valid.
TEST(TextEncodingTest, ValidUtf8ShortcutEqualsTheConversion) {
  std::mt19937 random(7);
  // Code points at the edges of each sequence length and of the surrogates.
  const std::vector<char32_t> edges = {0x01,   0x7F,   0x80,    0x7FF,   0x800,   0xFFF,    0x1000,
                                       0xD7FF, 0xE000, 0xFFFD,  0xFFFF,  0x10000, 0x3FFFF,  0x40000,
                                       0xFFFFF, 0x100000, 0x10FFFF};
  const auto randomCodePoint = [&]() -> char32_t {
    switch (random() % 4) {
      case 0:
        return edges[random() % edges.size()];
      case 1:
        return 0x20 + random() % 0x5F;  // mostly ASCII, as pages are
      default: {
        char32_t cp = 1 + random() % 0x10FFFF;
        if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;
        return cp;
      }
    }
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) text += Utf8Of(randomCodePoint());
    ASSERT_EQ(Utf8ValidLength(text), text.size()) << text;
    const TDecodedText fast = DecodeToUtf8(text, TTextEncoding::Utf8);
    const TDecodedText converted = ConvertToUtf8(text, TTextEncoding::Utf8);
    ASSERT_FALSE(fast.Converted);
    ASSERT_EQ(fast.Text, converted.Text);
    ASSERT_EQ(converted.Text, text);
    ASSERT_EQ(converted.Replaced, 0u);

    // The same text with a few bytes spoiled.
    std::string spoiled = text;
    for (int k = 0; k < 3 && !spoiled.empty(); ++k)
      spoiled[random() % spoiled.size()] = static_cast<char>(0x80 + random() % 0x80);
    const TDecodedText a = DecodeToUtf8(spoiled, TTextEncoding::Utf8);
    const TDecodedText b = ConvertToUtf8(spoiled, TTextEncoding::Utf8);
    ASSERT_EQ(a.Text, b.Text);
    ASSERT_EQ(a.Replaced, b.Replaced);
    ASSERT_EQ(Utf8ValidLength(a.Text), a.Text.size()) << "the result must be valid UTF-8";
    ASSERT_EQ(a.Converted, Utf8ValidLength(spoiled) != spoiled.size());
  }
}

// Whatever the bytes, the quick decoding of every encoding gives what the
// converter gives, and that is valid UTF-8.
TEST(TextEncodingTest, DecodingEqualsTheConversionInEveryEncoding) {
  std::mt19937 random(11);
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  for (std::size_t i = 0; i < kTextEncodingCount; ++i) {
    const auto encoding = static_cast<TTextEncoding>(i);
    SCOPED_TRACE(std::string(TextEncodingName(encoding)));
    for (int round = 0; round < 60; ++round) {
      std::string bytes = round == 0 ? everyByte : std::string();
      const int length = static_cast<int>(random() % 64);
      // Mostly ASCII with a few bytes of every value, as pages are.
      for (int k = 0; k < length; ++k)
        bytes += static_cast<char>(random() % 3 == 0 ? random() % 256 : 0x20 + random() % 0x5F);
      const TDecodedText decoded = DecodeToUtf8(bytes, encoding);
      const TDecodedText converted = ConvertToUtf8(bytes, encoding);
      ASSERT_EQ(decoded.Text, converted.Text) << bytes;
      ASSERT_EQ(decoded.Replaced, converted.Replaced) << bytes;
      ASSERT_EQ(Utf8ValidLength(decoded.Text), decoded.Text.size());
    }
  }
}


// A text bounded in length ends at the last whole character within the
// bound, whatever the encoding and however much decoding made it grow.
TEST(TextEncodingTest, ABoundedTextEndsOnACharacterWithinTheBound) {
  struct Case {
    TTextEncoding from;
    std::string bytes;
    std::size_t bound;
    std::string utf8;
    bool cut;
  };
  const std::string euro = "\xE2\x82\xAC";
  const std::vector<Case> cases = {
      {TTextEncoding::Windows1252, "ab\x80\x80", 6, "ab" + euro, true},  // three bytes of text a byte
      {TTextEncoding::Windows1252, "ab\x80", 5, "ab" + euro, false},      // just fits
      {TTextEncoding::Windows1252, "abcdef", 4, "abcd", true},            // ASCII kept as it is
      {TTextEncoding::Windows1252, "\x80", 0, "", true},
      {TTextEncoding::Utf8, "\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9", true},
      {TTextEncoding::Utf8, "a\xFF\xFF", 5, "a" + kFffd, true},  // each bad byte grows to three
      {TTextEncoding::ShiftJis, "\x82\xA0\x82\xA0", 4, "\xE3\x81\x82", true},
      {TTextEncoding::Utf16Le, std::string("A\0\xE9\0", 4), 2, "A", true},
      {TTextEncoding::UserDefined, "\x80\x80", 3, "\xEF\x9E\x80", true},
      {TTextEncoding::Windows1255, "\xE0\xE0", 2, "\xD7\x90", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(TextEncodingName(c.from)) + " " + c.bytes + " within " + std::to_string(c.bound));
    const TDecodedText decoded = DecodeToUtf8(c.bytes, c.from, c.bound);
    EXPECT_EQ(decoded.Text, c.utf8);
    EXPECT_EQ(decoded.Cut, c.cut);
  }

  // Any bytes in any encoding: the bounded text is the longest beginning of
  // the whole text that stops between two characters within the bound.
  std::mt19937 random(5);
  for (std::size_t i = 0; i < kTextEncodingCount; ++i) {
    const auto encoding = static_cast<TTextEncoding>(i);
    SCOPED_TRACE(std::string(TextEncodingName(encoding)));
    for (int round = 0; round < 40; ++round) {
      std::string bytes;
      const int length = static_cast<int>(random() % 48);
      for (int k = 0; k < length; ++k)
        bytes += static_cast<char>(random() % 2 == 0 ? random() % 256 : 0x20 + random() % 0x5F);
      const std::string whole = DecodeToUtf8(bytes, encoding).Text;
      const std::size_t bound = random() % (whole.size() + 2);
      const TDecodedText bounded = DecodeToUtf8(bytes, encoding, bound);
      ASSERT_LE(bounded.Text.size(), bound) << bytes;
      ASSERT_EQ(whole.compare(0, bounded.Text.size(), bounded.Text), 0) << bytes;
      ASSERT_EQ(bounded.Cut, whole.size() > bound) << bytes;
      if (bounded.Cut) {
        // The next character of the whole text would not have fitted.
        std::size_t next = bounded.Text.size() + 1;
        while (next < whole.size() && (static_cast<unsigned char>(whole[next]) & 0xC0) == 0x80) ++next;
        ASSERT_GT(next, bound) << bytes;
      }
    }
  }
}

// A page longer than the converter's piece (it reads a few hundred kilobytes
// at a time): a two-byte character cut by a piece's end, and the shift state
// of a stateful encoding, carry on into the next piece.
TEST(TextEncodingTest, ALongPageDecodesWholeAcrossTheConvertersPieces) {
  const std::string a = "\xE4\xBA\x9C";  // U+4E9C
  const auto repeat = [](const std::string &unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
  };
  const struct {
    TTextEncoding from;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      // The escape puts every later byte pair in the two-byte set until the last escape.
      {TTextEncoding::Iso2022Jp, "\x1B$B" + repeat("\x30\x21", 300000) + "\x1B(Bend", repeat(a, 300000) + "end"},
      // One byte before the pairs: a piece's end falls inside a pair.
      {TTextEncoding::ShiftJis, "A" + repeat("\x88\x9F", 200000) + "z", "A" + repeat(a, 200000) + "z"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(TextEncodingName(c.from)));
    const TDecodedText decoded = DecodeToUtf8(c.bytes, c.from);
    EXPECT_EQ(decoded.Replaced, 0u);
    EXPECT_FALSE(decoded.Cut);
    EXPECT_TRUE(decoded.Text == c.utf8) << decoded.Text.size() << " bytes instead of " << c.utf8.size();
    // Bounded, the same text up to the last whole character within the bound.
    const TDecodedText bounded = DecodeToUtf8(c.bytes, c.from, 100000);
    EXPECT_TRUE(bounded.Cut);
    EXPECT_EQ(bounded.Text.size(), Utf8LengthWithin(c.utf8, 100000));
    EXPECT_EQ(c.utf8.compare(0, bounded.Text.size(), bounded.Text), 0);
  }
}

// A single-byte code page may make a page three times longer: a bounded
// text is measured before it is built, and never takes much more room than
// the bound.
TEST(TextEncodingTest, ABoundedTextOfASingleByteCodePageIsNotBuiltLonger) {
  constexpr std::size_t kBound = 30000;
  const TDecodedText decoded = DecodeToUtf8(std::string(kBound, '\x80'), TTextEncoding::Windows1252, kBound);
  EXPECT_TRUE(decoded.Cut);
  EXPECT_EQ(decoded.Text.size(), kBound);  // ten thousand euro signs
  EXPECT_LE(decoded.Text.capacity(), kBound + 8);
  EXPECT_EQ(Utf8ValidLength(decoded.Text), kBound);
}

// The plain definition of Utf8ValidLength: one sequence after the other, each
// checked byte by byte, to the first that is not valid UTF-8.
std::size_t ReferenceUtf8ValidLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      need = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (text.size() - i < need) return i;
    for (std::size_t k = 1; k < need; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return i;
    }
    i += need;
  }
  return text.size();
}

// The word-wise skipping of ASCII runs against the plain definition: runs of
// every length around the block sizes, with a sequence (valid, cut, bad) at
// every place within and around a block, at the start and the end of the
// text, and the empty text.
TEST(TextEncodingTest, ValidLengthEqualsItsPlainDefinition) {
  const std::vector<std::string> inserts = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                            "\xC3",     "\xE2\x82",     "\xFF",             "\xED\xA0\x80",
                                            "\x7F",     std::string(1, '\0')};
  for (std::size_t before = 0; before <= 140; ++before) {
    for (std::size_t after = 0; after <= 40; after += 3) {
      for (const std::string &insert : inserts) {
        const std::string text = std::string(before, 'a') + insert + std::string(after, 'b');
        ASSERT_EQ(Utf8ValidLength(text), ReferenceUtf8ValidLength(text)) << before << " " << after;
      }
    }
    const std::string ascii(before, 'x');
    ASSERT_EQ(Utf8ValidLength(ascii), before);
  }
  std::mt19937 random(29);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (std::size_t k = random() % 6; k > 0; --k) {
      text += std::string(random() % 80, 'q');
      text += inserts[random() % inserts.size()];
    }
    ASSERT_EQ(Utf8ValidLength(text), ReferenceUtf8ValidLength(text)) << text;
  }
}

}  // namespace
}  // namespace skimbolt
