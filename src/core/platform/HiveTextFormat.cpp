/*
 * Converts a node tree to and from the line-based text described in the header. Writing walks the
 * tree depth-first with an explicit stack, emitting one section line per key with its escaped path
 * and one line per value. Strings and names go through a shared escaping walk that keeps
 * well-formed UTF-8 and turns everything else into hex escapes. Reading clears the root and checks
 * the header line, then treats each later line as blank, comment, section, value or closing line,
 * creating keys as sections name them. Any failure clears the root again and reports the 1-based
 * line.
 */
#include "platform/HiveTextFormat.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace skimbolt {

namespace {

constexpr std::string_view kHeaderPrefix = "Skimbolt settings hive, format ";
constexpr std::string_view kClosingLine = "End of settings hive";
constexpr char kHexDigits[] = "0123456789abcdef";

// Length of the well-formed UTF-8 sequence starting at text[i] (2 to 4), or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i, char32_t &codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  char32_t min;
  // The lead ranges exclude C0 and C1, whose 2-byte forms would always be overlong, and F5 and
  // above, which lie past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is ill-formed.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Catches overlong 3- and 4-byte forms, values past U+10FFFF and surrogates. For example, bytes
  // C3 A9 give (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so the length is 2.
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// Code points written escaped although they are valid UTF-8: invisible line
// breaks and C1 controls would make the file misleading in an editor.
bool EscapedCodePoint(char32_t codePoint) {
  return (codePoint >= 0x80 && codePoint <= 0x9F) || codePoint == 0x2028 || codePoint == 0x2029;
}

// A zero prefix character is skipped, so the same helper writes \xhh, %hh and bare binary pairs.
void AppendHexByte(std::string &out, char prefix1, char prefix2, unsigned char byte) {
  if (prefix1) out += prefix1;
  if (prefix2) out += prefix2;
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// Shared escaping walk: `plain(c)` says whether an ASCII byte is written as it
// is; others go through `escape(byte)`.
template <typename Plain, typename Escape>
void EscapeText(std::string_view text, std::string &out, Plain plain, Escape escape) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // Controls below 0x20 and DEL are escaped whatever `plain` says.
      if (c >= 0x20 && c != 0x7F && plain(static_cast<char>(c)))
        out += static_cast<char>(c);
      else
        escape(c);
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = Utf8SequenceLength(text, i, codePoint);
    if (length == 0) {
      // For an ill-formed sequence only the lead byte is escaped, and the next byte is examined
      // again on its own, so C3 41 becomes an escape for C3 followed by a plain A.
      escape(c);
      ++i;
    } else if (EscapedCodePoint(codePoint)) {
      // Every byte of a well-formed but escaped code point gets its own escape, so U+2028 takes
      // three.
      for (std::size_t k = 0; k < length; ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
}

void AppendQuoted(std::string &out, std::string_view text) {
  out += '"';
  EscapeText(
      text, out, [](char c) { return c != '"' && c != '\\'; },
      [&out](unsigned char byte) {
        // Tab reaches here because it is below 0x20 and is written as \t; other controls and
        // non-plain bytes become \xhh.
        switch (byte) {
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          case '\t': out += "\\t"; break;
          default: AppendHexByte(out, '\\', 'x', byte);
        }
      });
  out += '"';
}

void AppendKeySegment(std::string &out, std::string_view name) {
  // Every escaped byte, tab included, becomes %hh, because a section header has no backslash
  // escapes.
  EscapeText(
      name, out, [](char c) { return c != '%' && c != '[' && c != ']' && c != '\\'; },
      [&out](unsigned char byte) { AppendHexByte(out, '%', 0, byte); });
}

void AppendValue(std::string &out, const THiveNode::TValue &value) {
  AppendQuoted(out, value.Name);
  out += '=';
  switch (value.Kind()) {
    case THiveValueKind::String:
      out += "str:";
      AppendQuoted(out, std::get<std::string>(value.Data));
      break;
    case THiveValueKind::Integer:
      out += "int:";
      // std::to_string writes a minus sign but never a plus, which matches the reader, since the
      // reader refuses '+'.
      out += std::to_string(std::get<std::int32_t>(value.Data));
      break;
    case THiveValueKind::Binary:
      out += "bin:";
      // An empty byte vector leaves nothing after the colon, which the reader accepts as zero
      // bytes.
      for (std::uint8_t byte : std::get<THiveBytes>(value.Data)) AppendHexByte(out, 0, 0, byte);
      break;
  }
  out += '\n';
}

void AppendValues(std::string &out, const THiveNode &node) {
  for (const auto &value : node.Values()) AppendValue(out, value);
}

// ---- reading ----

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<unsigned char> HexPair(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  const int high = HexValue(text[at]), low = HexValue(text[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<unsigned char>(high * 16 + low);
}

// Tab is the only control byte allowed raw; quoted text accepts it, and key segments refuse it
// separately.
bool RawByteAllowed(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

// Reads a quoted text starting at line[pos] (the opening quote); moves pos past
// the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t &pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '"') {
      pos = i + 1;
      return text;
    }
    if (c != '\\') {
      if (!RawByteAllowed(c)) return std::nullopt;
      text += static_cast<char>(c);
      continue;
    }
    // A backslash as the last character of the line makes the text unreadable.
    if (++i >= line.size()) return std::nullopt;
    switch (line[i]) {
      case '\\': text += '\\'; break;
      case '"': text += '"'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case 'x': {
        auto byte = HexPair(line, i + 1);
        if (!byte) return std::nullopt;
        text += static_cast<char>(*byte);
        // Skips the two hex digits; the loop increment then steps past the second one.
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  // There is no closing quote on the line.
  return std::nullopt;
}

std::optional<std::string> DecodeKeySegment(std::string_view segment) {
  std::string name;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    const auto c = static_cast<unsigned char>(segment[i]);
    if (c == '%') {
      auto byte = HexPair(segment, i + 1);
      // A decoded backslash is refused because once stored it would split the name into two keys.
      if (!byte || *byte == '\\') return std::nullopt;
      name += static_cast<char>(*byte);
      i += 2;
    } else if (c == '[' || c == ']' || !RawByteAllowed(c) || c == '\t') {
      return std::nullopt;
    } else {
      name += static_cast<char>(c);
    }
  }
  return name;
}

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  return pos;
}

std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

THiveParseError ParseHeader(std::string_view line) {
  if (!StartsWith(line, kHeaderPrefix)) return THiveParseError::BadHeader;
  std::string_view digits = line.substr(kHeaderPrefix.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return THiveParseError::BadHeader;
  int version = 0;
  // from_chars sees only digits here, and leading zeros are accepted, so "01" reads as version 1.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  (void)end;
  // A number too large for an int is still a (much) newer version.
  if (ec == std::errc::result_out_of_range || version > kHiveFormatVersion) return THiveParseError::NewerFormat;
  // A version below kHiveFormatVersion, which with format 1 can only be 0, is a bad header.
  return version == kHiveFormatVersion ? THiveParseError::None : THiveParseError::BadHeader;
}

// "[\A\B]" -> the key, created below root. nullptr and `error` set on failure.
THiveNode *ParseSection(std::string_view line, THiveNode &root, THiveParseError &error) {
  // BadLine is set in advance so that every plain return of nullptr reports it; only the depth
  // check sets another error.
  error = THiveParseError::BadLine;
  if (line.size() < 2 || line.back() != ']') return nullptr;
  std::string_view inner = line.substr(1, line.size() - 2);
  // The path must start with a backslash. "[\]" leaves inner as a single backslash, so no segment
  // is created and the root itself is returned.
  if (inner.empty() || inner[0] != '\\') return nullptr;
  THiveNode *node = &root;
  std::size_t depth = 0;
  std::size_t start = 1;
  while (start <= inner.size()) {
    std::size_t end = inner.find('\\', start);
    if (end == std::string_view::npos) end = inner.size();
    // Empty segments from doubled or trailing backslashes are skipped and do not count toward the
    // depth.
    if (end > start) {
      auto name = DecodeKeySegment(inner.substr(start, end - start));
      if (!name || name->empty()) return nullptr;
      if (++depth > kHiveMaxDepth) {
        error = THiveParseError::TooDeep;
        return nullptr;
      }
      // CreateSubKey returns an existing key with the same folded name, so a section written twice
      // merges into one key.
      node = node->CreateSubKey(*name);
      if (!node) return nullptr;
    }
    start = end + 1;
  }
  error = THiveParseError::None;
  return node;
}

bool ParseValue(std::string_view line, THiveNode &key) {
  std::size_t pos = 0;
  auto name = ReadQuoted(line, pos);
  if (!name) return false;
  // Blanks are allowed only around '='; after the kind prefix the quote or the digits must follow
  // at once.
  pos = SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') return false;
  pos = SkipBlanks(line, pos + 1);
  std::string_view rest = line.substr(pos);
  if (StartsWith(rest, "str:")) {
    std::size_t at = 4;
    auto text = ReadQuoted(rest, at);
    // Nothing may follow the closing quote; the caller has already trimmed trailing blanks.
    if (!text || at != rest.size()) return false;
    // Writing through the node replaces an earlier value of the same name, so the last line wins.
    key.WriteString(*name, *text);
  } else if (StartsWith(rest, "int:")) {
    std::string_view digits = rest.substr(4);
    std::int32_t number = 0;
    if (digits.empty() || digits[0] == '+') return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Fails on an out-of-range number such as 2147483648 and on any character after the digits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    key.WriteInteger(*name, number);
  } else if (StartsWith(rest, "bin:")) {
    std::string_view hex = rest.substr(4);
    // An odd count would leave half a byte.
    if (hex.size() % 2 != 0) return false;
    THiveBytes bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      auto byte = HexPair(hex, i);
      if (!byte) return false;
      bytes.push_back(*byte);
    }
    key.WriteBinary(*name, bytes);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string WriteHiveText(const THiveNode &root) {
  std::string out(kHeaderPrefix);
  out += std::to_string(kHiveFormatVersion);
  out += '\n';
  // The [\] section appears only when the root has values; sub-key sections follow either way.
  if (!root.Values().empty()) {
    out += "\n[\\]\n";
    AppendValues(out, root);
  }
  // Depth-first, parents before children, without recursion.
  struct Frame {
    const THiveNode *node;
    std::size_t next;
    // Size of the escaped path of `node`. A child's path is rebuilt by cutting `path` back to this
    // size and appending one segment: after \Software (length 9), its child Tarnwick becomes
    // \Software\Tarnwick.
    std::size_t pathLength;
  };
  std::vector<Frame> stack{{&root, 0, 0}};
  std::string path;
  while (!stack.empty()) {
    Frame &top = stack.back();
    // A frame whose sub-keys are all written is dropped, and the walk goes back to its parent's
    // next sub-key.
    if (top.next == top.node->SubKeyCount()) {
      stack.pop_back();
      continue;
    }
    const THiveNode &child = top.node->SubKey(top.next++);
    path.resize(top.pathLength);
    path += '\\';
    AppendKeySegment(path, child.Name());
    out += "\n[";
    out += path;
    out += "]\n";
    AppendValues(out, child);
    // `top` is not used after push_back, which may move the stack's elements.
    stack.push_back({&child, 0, path.size()});
  }
  out += '\n';
  out += kClosingLine;
  out += '\n';
  return out;
}

THiveParseResult ParseHiveText(std::string_view text, THiveNode &root) {
  // Cleared first so that keys from earlier contents never mix with the text being read.
  root.Clear();
  // Drops the UTF-8 byte-order mark that the format allows.
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  THiveNode *current = nullptr;
  bool closed = false;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  const auto fail = [&](THiveParseError error) {
    root.Clear();
    return THiveParseResult{error, lineNumber};
  };
  while (start < text.size() || lineNumber == 0) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // TrimEnd removes the CR of a CR LF line end and any trailing blanks before any test.
    std::string_view line = TrimEnd(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      THiveParseError error = ParseHeader(line);
      if (error != THiveParseError::None) return fail(error);
      continue;
    }
    if (line.empty()) continue;
    // After the closing line only blank lines may follow; a comment or anything else there is
    // damage.
    if (closed) return fail(THiveParseError::BadLine);
    if (line[0] == '#' || line[0] == ';') continue;
    if (line == kClosingLine) {
      closed = true;
    } else if (line[0] == '[') {
      THiveParseError error;
      current = ParseSection(line, root, error);
      if (!current) return fail(error);
    } else if (!current || !ParseValue(line, *current)) {
      return fail(THiveParseError::BadLine);
    }
  }
  // Text that ends without the closing line, even if every line parsed, is reported as Truncated
  // at the last line read.
  if (!closed) return fail(THiveParseError::Truncated);
  return {};
}

}  // namespace skimbolt
