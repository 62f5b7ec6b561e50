/*
 * Parses catalog files of tab-separated rows into entries keyed by id and language, plus a map
 * from ids to their code names. ParseCatalogText splits each text row into literal and placeholder
 * pieces, and hardware-page pieces are then replaced by decorated addresses. Name rows are
 * collected during the scan and checked only after every source has been read, against the texts
 * known by then. Every fault becomes a "file:line: what" string in the table's problems instead of
 * an exception.
 */
#include "catalog/CatalogTable.h"

#include <array>
#include <utility>

#include "catalog/MakerPages.h"

namespace skimbolt {
namespace {

struct PieceName {
  std::string_view name;
  CatalogPieceKind kind;
};

// ParsePieceName skips the HardwarePage row of this table, so a bare {HardwarePage} is unknown and
// that kind can only be reached through the prefix form.
constexpr std::array<PieceName, 14> kPieceNames{{
    {"ProductName", CatalogPieceKind::ProductName},
    {"ItemWord", CatalogPieceKind::ItemWord},
    {"ItemWordPartitive", CatalogPieceKind::ItemWordPartitive},
    {"ItemWordTitle", CatalogPieceKind::ItemWordTitle},
    {"Indent", CatalogPieceKind::Indent},
    {"CRLF", CatalogPieceKind::CRLF},
    {"TAB", CatalogPieceKind::Tab},
    {"LBrace", CatalogPieceKind::LBrace},
    {"RBrace", CatalogPieceKind::RBrace},
    {"MakerHost", CatalogPieceKind::MakerHost},
    {"MakerSiteName", CatalogPieceKind::MakerSiteName},
    {"ScreenWidth", CatalogPieceKind::ScreenWidth},
    {"ScreenHeight", CatalogPieceKind::ScreenHeight},
    {"HardwarePage", CatalogPieceKind::HardwarePage},
}};

// Prefix of the only piece that carries an argument, as in {HardwarePage:Options}.
constexpr std::string_view kHardwarePrefix{"HardwarePage:"};

bool IsComponentChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not valid.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned min;
  unsigned cp;
  // The lead byte fixes the sequence length, the smallest code point that length may encode, and
  // the payload bits taken from the lead.
  if ((c & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, values past U+10FFFF and surrogates are refused. For example, C3 A9 gives
  // 0xE9, which is at least 0x80, so the length is 2, while C0 80 gives 0, below 0x80, so the
  // result is 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Fills `piece` from the text between the braces. It returns false for an unknown name, and for a
// hardware component that is empty or holds anything but ASCII letters, digits and '_'.
bool ParsePieceName(std::string_view name, CatalogPiece &piece) {
  if (name.substr(0, kHardwarePrefix.size()) == kHardwarePrefix) {
    const std::string_view component = name.substr(kHardwarePrefix.size());
    if (component.empty()) return false;
    for (const char ch : component)
      if (!IsComponentChar(static_cast<unsigned char>(ch))) return false;
    piece.kind = CatalogPieceKind::HardwarePage;
    piece.text = std::string(component);
    return true;
  }
  for (const auto &known : kPieceNames) {
    if (known.name == name && known.kind != CatalogPieceKind::HardwarePage) {
      piece.kind = known.kind;
      return true;
    }
  }
  return false;
}

bool ParseDecimalId(std::string_view text, int &id) {
  // At most eight digits are allowed, so the value cannot overflow int before the range check.
  // Leading zeros pass ("007" gives 7), and 0 is refused.
  if (text.empty() || text.size() > 8) return false;
  int value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  if (value < 1 || value > kCatalogMaxId) return false;
  id = value;
  return true;
}

}  // namespace

bool IsCatalogName(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name.front())) return false;
  for (const char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// On success, `pieces` holds runs of literal text between placeholder pieces. On any fault the
// list is replaced by a single literal holding the whole text.
bool ParseCatalogText(std::string_view text, std::vector<CatalogPiece> &pieces, std::string &problem) {
  pieces.clear();
  problem.clear();
  std::string literal;
  // The literal is cleared after the move because a moved-from string's content is unspecified.
  auto flush = [&] {
    if (!literal.empty()) pieces.push_back({CatalogPieceKind::Text, std::move(literal)});
    literal.clear();
  };
  auto fail = [&](std::string what) {
    problem = std::move(what);
    pieces.clear();
    // An empty text leaves no piece at all, so its entry composes to "".
    if (!text.empty()) pieces.push_back({CatalogPieceKind::Text, std::string(text)});
    return false;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Tab, CR and LF count as control characters here, so a row whose text holds a further tab
    // fails.
    if (c < 0x20 || c == 0x7F) return fail("control character in the text (use {CRLF} or {TAB})");
    if (c == '}') return fail("'}' outside a piece (use {RBrace})");
    if (c == '{') {
      // The name runs to the first '}', so a '{' inside it makes the name unknown.
      const std::size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) return fail("unterminated '{' (use {LBrace})");
      const std::string_view name = text.substr(i + 1, close - i - 1);
      CatalogPiece piece;
      if (!ParsePieceName(name, piece)) return fail("unknown piece {" + std::string(name) + "}");
      flush();
      pieces.push_back(std::move(piece));
      i = close + 1;
      continue;
    }
    // Any other byte must start one complete UTF-8 character, which is copied whole.
    const std::size_t len = Utf8Length(text, i);
    if (len == 0) return fail("text is not valid UTF-8");
    literal.append(text.substr(i, len));
    i += len;
  }
  flush();
  return true;
}

CatalogTable BuildCatalogTable(const std::vector<CatalogSource> &sources) {
  CatalogTable table;
  // Name rows are checked against the texts once every file is read: a name may stand
  // before the texts of its id, or in another file.
  struct NameRow {
    int id;
    std::string name;
    std::string origin;
  };
  std::vector<NameRow> nameRows;
  for (const CatalogSource &source : sources) {
    std::string_view rest = source.content;
    int lineNumber = 0;
    // Lines are split on '\n'. A last line without one is still read, and a final '\n' adds no
    // empty line.
    while (!rest.empty()) {
      ++lineNumber;
      const std::size_t eol = rest.find('\n');
      std::string_view line = rest.substr(0, eol);
      rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);

      // The line number counts every line, including blank and comment lines, so it matches the
      // file.
      const std::string where = source.name + ":" + std::to_string(lineNumber);
      auto report = [&](const std::string &what) { table.problems.push_back(where + ": " + what); };

      // The CR is reported but removed, so the row is still read.
      if (!line.empty() && line.back() == '\r') {
        report("carriage return at the end of the line (the file must have LF line ends)");
        line.remove_suffix(1);
      }
      if (line.empty() || line.front() == '#') continue;

      const std::size_t tab1 = line.find('\t');
      // The text is everything after the second tab.
      const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
      if (tab2 == std::string_view::npos) {
        report("expected <id><TAB><lang><TAB><text>");
        continue;
      }
      CatalogEntry entry;
      if (!ParseDecimalId(line.substr(0, tab1), entry.id)) {
        report("bad id \"" + std::string(line.substr(0, tab1)) + "\"");
        continue;
      }
      const std::string_view lang = line.substr(tab1 + 1, tab2 - tab1 - 1);
      // Name rows are set aside for the check after the scan and are never stored as entries.
      if (lang == kCatalogNameColumn) {
        const std::string_view name = line.substr(tab2 + 1);
        if (!IsCatalogName(name))
          report("bad name \"" + std::string(name) + "\" (a letter, then letters and digits)");
        else
          nameRows.push_back({entry.id, std::string(name), where});
        continue;
      } else if (lang == "en") {
        entry.language = 0;
      } else if (lang == "fr") {
        entry.language = 1;
      } else {
        report("bad language \"" + std::string(lang) + "\" (en, fr or name)");
        continue;
      }
      entry.raw = std::string(line.substr(tab2 + 1));
      entry.origin = where;
      std::string problem;
      // A malformed text is reported but its entry is still stored, with the raw text as one
      // literal piece.
      if (!ParseCatalogText(entry.raw, entry.pieces, problem)) report(problem);
      // Components are resolved once, at load, into the hardware page of the entry's language
      // followed by the tracking query that names the component.
      for (CatalogPiece &piece : entry.pieces)
        if (piece.kind == CatalogPieceKind::HardwarePage)
          piece.text = DecorateLink(HardwarePageAddress(entry.language), piece.text);

      // For example, id 42 in French gives key 421. The eight-digit id cap keeps every key within
      // int.
      const int key = CatalogKey(entry.id, entry.language);
      const auto found = table.entries.find(key);
      // The first entry for a key stays. A later one is dropped, after its own text problems have
      // already been reported.
      if (found != table.entries.end()) {
        report("duplicate key " + std::to_string(entry.id) + " " + std::string(lang) + " (first at " +
               found->second.origin + ")");
        continue;
      }
      table.entries.emplace(key, std::move(entry));
    }
  }

  // These pointers refer into nameRows, which no longer grows, so they stay valid.
  std::unordered_map<std::string, const NameRow *> byName;
  std::unordered_map<int, const NameRow *> byId;
  for (const NameRow &row : nameRows) {
    auto report = [&](const std::string &what) { table.problems.push_back(row.origin + ": " + what); };
    // A repeated name is caught before a repeated id, and a rejected row claims neither, so only
    // the first acceptable row for each name and each id enters names.
    if (const auto found = byName.find(row.name); found != byName.end()) {
      report("duplicate name " + row.name + " (first at " + found->second->origin + ")");
      continue;
    }
    if (const auto found = byId.find(row.id); found != byId.end()) {
      report("id " + std::to_string(row.id) + " named twice (first at " + found->second->origin + ")");
      continue;
    }
    // The id needs a text in at least one of the two languages.
    if (!table.entries.count(CatalogKey(row.id, 0)) && !table.entries.count(CatalogKey(row.id, 1))) {
      report("name " + row.name + " for id " + std::to_string(row.id) + ", which has no text");
      continue;
    }
    byName.emplace(row.name, &row);
    byId.emplace(row.id, &row);
    table.names.emplace(row.id, row.name);
  }
  return table;
}

}  // namespace skimbolt
