#include "text/PageEncoding.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/EmbeddedData.h"

namespace skimbolt {
namespace {

constexpr std::string_view kLabelTable = "text/encoding_labels.txt";

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Label (lower case) to encoding, read from the embedded table once.
const std::unordered_map<std::string, TTextEncoding> &LabelTable() {
  static const std::unordered_map<std::string, TTextEncoding> table = [] {
    std::unordered_map<std::string, TTextEncoding> labels;
    std::string_view text = data::Find(kLabelTable);
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      line = TrimBlanks(line);
      if (line.empty() || line.front() == '#') continue;
      std::vector<std::string_view> words;
      while (!line.empty()) {
        std::size_t cut = 0;
        while (cut < line.size() && !IsBlank(line[cut])) ++cut;
        words.push_back(line.substr(0, cut));
        line = TrimBlanks(line.substr(cut));
      }
      const auto encoding = TextEncodingOfName(words.front());
      if (!encoding) continue;  // a name this build does not know: its labels stay unknown
      for (std::size_t k = 1; k < words.size(); ++k) labels.emplace(LowerAsciiText(words[k]), *encoding);
    }
    return labels;
  }();
  return table;
}

// An encoding found by reading bytes as ASCII cannot be UTF-16, whatever it
// says; nor x-user-defined, which is not for declarations.
TTextEncoding AsciiCompatible(TTextEncoding encoding) {
  if (encoding == TTextEncoding::Utf16Be || encoding == TTextEncoding::Utf16Le) return TTextEncoding::Utf8;
  if (encoding == TTextEncoding::UserDefined) return TTextEncoding::Windows1252;
  return encoding;
}

// The charset in the content attribute of a meta element ("text/html;
// charset=utf-8"): the first "charset" followed by "=", its value quoted or
// up to a blank or ";".
std::optional<TTextEncoding> EncodingOfMetaContent(std::string_view content) {
  std::size_t pos = 0;
  constexpr std::string_view kCharset = "charset";
  for (;;) {
    std::size_t at = std::string_view::npos;
    for (std::size_t k = pos; k + kCharset.size() <= content.size(); ++k) {
      if (StartsWithNoCaseAscii(content.substr(k), kCharset)) {
        at = k;
        break;
      }
    }
    if (at == std::string_view::npos) return std::nullopt;
    pos = at + kCharset.size();
    while (pos < content.size() && IsBlank(content[pos])) ++pos;
    if (pos >= content.size() || content[pos] != '=') continue;
    ++pos;
    while (pos < content.size() && IsBlank(content[pos])) ++pos;
    if (pos >= content.size()) return std::nullopt;
    const char quote = content[pos];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = content.find(quote, pos + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return EncodingOfLabel(content.substr(pos + 1, close - pos - 1));
    }
    std::size_t end = pos;
    while (end < content.size() && !IsBlank(content[end]) && content[end] != ';') ++end;
    return EncodingOfLabel(content.substr(pos, end - pos));
  }
}

// The prescan of the first bytes of a page for a meta declaration. Every
// step that would read past the end gives up: a declaration cut by the end
// is not read.
class TPrescan {
 public:
  explicit TPrescan(std::string_view bytes) : s_(bytes.substr(0, kEncodingPrescanBytes)) {}

  std::optional<TTextEncoding> Run() {
    while (pos_ < s_.size()) {
      const std::string_view rest = s_.substr(pos_);
      if (rest.starts_with("<!--")) {
        // Up to the first ">" preceded by "--", the dashes of "<!--" included.
        const std::size_t close = s_.find("-->", pos_ + 2);
        if (close == std::string_view::npos) return std::nullopt;
        pos_ = close + 3;
        continue;
      }
      if (StartsWithNoCaseAscii(rest, "<meta") && rest.size() > 5 && (IsBlank(rest[5]) || rest[5] == '/')) {
        pos_ += 6;
        std::optional<TTextEncoding> found;
        if (!Meta(found)) return std::nullopt;
        if (found) return found;
        ++pos_;
        continue;
      }
      const bool closing = rest.size() > 1 && rest[1] == '/';
      const std::size_t letter = closing ? 2 : 1;
      if (rest[0] == '<' && rest.size() > letter && IsAsciiLetter(rest[letter])) {
        // Any other tag: its attributes are read past, so that a value
        // holding "<meta" is not taken for a tag.
        while (pos_ < s_.size() && !IsBlank(s_[pos_]) && s_[pos_] != '>') ++pos_;
        if (pos_ >= s_.size()) return std::nullopt;
        for (;;) {
          TAttribute &attribute = Fresh(attribute_);
          const TRead read = Attribute(attribute);
          if (read == TRead::End) return std::nullopt;
          if (read == TRead::None) break;
        }
        ++pos_;
        continue;
      }
      if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
        const std::size_t close = s_.find('>', pos_);
        if (close == std::string_view::npos) return std::nullopt;
        pos_ = close + 1;
        continue;
      }
      ++pos_;
    }
    return std::nullopt;
  }

 private:
  struct TAttribute {
    std::string Name;
    std::string Value;
  };
  enum class TRead : std::uint8_t { Found = 0, None = 1, End = 2 };

  bool AtEnd() const { return pos_ >= s_.size(); }
  char Byte() const { return s_[pos_]; }

  // One attribute at the position (names and values lower-cased); None at
  // the ">" of the tag, End when the bytes ran out first.
  TRead Attribute(TAttribute &a) {
    while (!AtEnd() && (IsBlank(Byte()) || Byte() == '/')) ++pos_;
    if (AtEnd()) return TRead::End;
    if (Byte() == '>') return TRead::None;
    for (;; ++pos_) {
      if (AtEnd()) return TRead::End;
      const char c = Byte();
      if (c == '=' && !a.Name.empty()) {
        ++pos_;
        return Value(a);
      }
      if (IsBlank(c)) break;
      if (c == '/' || c == '>') return TRead::Found;
      a.Name += LowerAscii(c);
    }
    while (!AtEnd() && IsBlank(Byte())) ++pos_;
    if (AtEnd()) return TRead::End;
    if (Byte() != '=') return TRead::Found;
    ++pos_;
    return Value(a);
  }

  TRead Value(TAttribute &a) {
    while (!AtEnd() && IsBlank(Byte())) ++pos_;
    if (AtEnd()) return TRead::End;
    const char first = Byte();
    if (first == '"' || first == '\'') {
      for (++pos_;; ++pos_) {
        if (AtEnd()) return TRead::End;
        if (Byte() == first) {
          ++pos_;
          return TRead::Found;
        }
        a.Value += LowerAscii(Byte());
      }
    }
    if (first == '>') return TRead::Found;
    for (;; ++pos_) {
      if (AtEnd()) return TRead::End;
      if (IsBlank(Byte()) || Byte() == '>') return TRead::Found;
      a.Value += LowerAscii(Byte());
    }
  }

  // The attributes of a meta element; false when the bytes ran out.
  bool Meta(std::optional<TTextEncoding> &found) {
    std::vector<std::string> &seen = seen_;
    seen.clear();
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::optional<std::optional<TTextEncoding>> charset;  // set, and then known or not
    for (;;) {
      TAttribute &a = Fresh(attribute_);
      const TRead read = Attribute(a);
      if (read == TRead::End) return false;
      if (read == TRead::None) break;
      if (std::find(seen.begin(), seen.end(), a.Name) != seen.end()) continue;
      seen.push_back(a.Name);
      if (a.Name == "http-equiv") {
        if (a.Value == "content-type") gotPragma = true;
      } else if (a.Name == "content") {
        const auto encoding = EncodingOfMetaContent(a.Value);
        if (encoding && !charset) {
          charset = encoding;
          needPragma = true;
        }
      } else if (a.Name == "charset") {
        if (!charset) {
          charset = EncodingOfLabel(a.Value);
          needPragma = false;
        }
      }
    }
    if (!needPragma || (*needPragma && !gotPragma) || !charset || !*charset) return true;
    found = AsciiCompatible(**charset);
    return true;
  }

  // An attribute emptied for the next one to be read (its storage kept).
  static TAttribute &Fresh(TAttribute &a) {
    a.Name.clear();
    a.Value.clear();
    return a;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  // Storage reused from attribute to attribute and from meta to meta.
  TAttribute attribute_;
  std::vector<std::string> seen_;
};

struct TXmlDeclaration {
  bool Present = false;
  std::optional<TTextEncoding> Named;  // the known encoding it names
};

// The XML declaration that opens a document, complete within the prescan's
// bytes.
TXmlDeclaration ReadXmlDeclaration(std::string_view bytes) {
  TXmlDeclaration result;
  if (!bytes.starts_with("<?xml") || bytes.size() < 6 || !IsBlank(bytes[5])) return result;
  const std::string_view head = bytes.substr(0, kEncodingPrescanBytes);
  const std::size_t end = head.find("?>");
  if (end == std::string_view::npos) return result;
  result.Present = true;
  const std::string_view declaration = head.substr(0, end);
  constexpr std::string_view kEncoding = "encoding";
  std::size_t at = declaration.find(kEncoding);
  if (at == std::string_view::npos) return result;
  at += kEncoding.size();
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return result;
  ++at;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return result;
  const std::size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return result;
  if (const auto encoding = EncodingOfLabel(declaration.substr(at + 1, close - at - 1)))
    result.Named = AsciiCompatible(*encoding);
  return result;
}

}  // namespace

std::optional<TTextEncoding> EncodingOfLabel(std::string_view label) {
  const auto &table = LabelTable();
  const auto it = table.find(LowerAsciiText(TrimBlanks(label)));
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<TTextEncoding> EncodingOfContentType(std::string_view contentType) {
  // type/subtype *( ";" name "=" ( token / quoted-string ) )
  std::size_t i = contentType.find(';');
  if (i == std::string_view::npos) return std::nullopt;
  ++i;
  while (i < contentType.size()) {
    std::size_t nameEnd = i;
    while (nameEnd < contentType.size() && contentType[nameEnd] != '=' && contentType[nameEnd] != ';') ++nameEnd;
    const std::string_view name = TrimBlanks(contentType.substr(i, nameEnd - i));
    if (nameEnd >= contentType.size()) return std::nullopt;
    i = nameEnd + 1;
    if (contentType[nameEnd] == ';') continue;  // a parameter without a value
    while (i < contentType.size() && IsBlank(contentType[i])) ++i;
    std::string value;
    if (i < contentType.size() && contentType[i] == '"') {
      for (++i; i < contentType.size() && contentType[i] != '"'; ++i) {
        if (contentType[i] == '\\' && i + 1 < contentType.size()) ++i;
        value += contentType[i];
      }
      while (i < contentType.size() && contentType[i] != ';') ++i;
    } else {
      const std::size_t end = std::min(contentType.find(';', i), contentType.size());
      value = contentType.substr(i, end - i);
      i = end;
    }
    if (EqualsNoCaseAscii(name, "charset")) return EncodingOfLabel(value);
    ++i;  // past the ";"
  }
  return std::nullopt;
}

std::optional<TTextEncoding> PrescanMetaEncoding(std::string_view bytes) { return TPrescan(bytes).Run(); }

std::optional<TTextEncoding> XmlDeclarationEncoding(std::string_view bytes) {
  return ReadXmlDeclaration(bytes).Named;
}

TPageEncoding SniffPageEncoding(std::string_view bytes, std::string_view contentType) {
  TPageEncoding result;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    result = {TTextEncoding::Utf8, TEncodingSource::ByteOrderMark, 3};
  } else if (bytes.starts_with("\xFE\xFF")) {
    result = {TTextEncoding::Utf16Be, TEncodingSource::ByteOrderMark, 2};
  } else if (bytes.starts_with("\xFF\xFE")) {
    result = {TTextEncoding::Utf16Le, TEncodingSource::ByteOrderMark, 2};
  } else if (const auto transport = EncodingOfContentType(contentType)) {
    result = {*transport, TEncodingSource::Transport, 0};
  } else {
    // An XML declaration that names its encoding is taken at its word; one
    // that names none leaves a meta declaration its say, and then means UTF-8.
    const TXmlDeclaration xml = ReadXmlDeclaration(bytes);
    if (xml.Named) {
      result = {*xml.Named, TEncodingSource::XmlDeclaration, 0};
    } else if (const auto meta = PrescanMetaEncoding(bytes)) {
      result = {*meta, TEncodingSource::MetaDeclaration, 0};
    } else if (xml.Present) {
      result = {TTextEncoding::Utf8, TEncodingSource::XmlDeclaration, 0};
    }
  }
  return result;
}

TPageText DecodePage(std::string bytes, std::string_view contentType, std::size_t maxTextBytes) {
  TPageText page;
  page.Encoding = SniffPageEncoding(bytes, contentType);
  if (page.Encoding.BomLength > 0) bytes.erase(0, page.Encoding.BomLength);
  TDecodedText decoded = DecodeToUtf8(std::move(bytes), page.Encoding.Encoding, maxTextBytes);
  page.Text = std::move(decoded.Text);
  page.Replaced = decoded.Replaced;
  page.Cut = decoded.Cut;
  return page;
}

}  // namespace skimbolt
