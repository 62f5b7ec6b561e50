#pragma once
// The message catalog's data, read from the catalog files (data/catalog/*.txt):
// one entry per id and language, each a list of pieces joined at lookup time.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skimbolt {

enum class CatalogPieceKind : std::uint8_t {
  Text,               // literal text
  ProductName,        // {ProductName}
  ItemWord,           // {ItemWord}
  ItemWordPartitive,  // {ItemWordPartitive}
  ItemWordTitle,      // {ItemWordTitle}
  Indent,             // {Indent}: three spaces (statistics detail rows)
  CRLF,               // {CRLF}
  Tab,                // {TAB}
  LBrace,             // {LBrace}
  RBrace,             // {RBrace}
  MakerHost,          // {MakerHost}
  MakerSiteName,      // {MakerSiteName}
  HardwarePage,       // {HardwarePage:Component}; text holds the decorated address
  ScreenWidth,        // {ScreenWidth}
  ScreenHeight,       // {ScreenHeight}
};

struct CatalogPiece {
  CatalogPieceKind kind = CatalogPieceKind::Text;
  std::string text;  // the literal for Text, the resolved address for HardwarePage
};

struct CatalogEntry {
  int id = 0;
  int language = 0;       // 0 English, 1 French
  std::string raw;        // the text as written in the file
  std::string origin;     // "file:line"
  std::vector<CatalogPiece> pieces;
};

// One catalog file: its name (for messages) and its contents.
struct CatalogSource {
  std::string name;
  std::string_view content;
};

struct CatalogTable {
  // Keyed by id * 10 + language.
  std::unordered_map<int, CatalogEntry> entries;
  // Every malformed line, unknown piece and duplicate key, as "file:line: what".
  std::vector<std::string> problems;
};

inline constexpr int kCatalogMaxId = 99999999;

inline constexpr int CatalogKey(int id, int language) { return id * 10 + language; }

// Splits a catalog text into pieces. On a malformed text (unknown piece, unbalanced
// brace, control character) returns false with `problem` set, and `pieces` holds the
// whole text as one literal piece so that the program still shows something.
bool ParseCatalogText(std::string_view text, std::vector<CatalogPiece> &pieces, std::string &problem);

// Reads the sources in order. Lines that do not read are left out; of two entries with
// the same key the first wins. Never throws for bad content: every fault goes to
// `problems`.
CatalogTable BuildCatalogTable(const std::vector<CatalogSource> &sources);

}  // namespace skimbolt
