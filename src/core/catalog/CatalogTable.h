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
  // The code's name of an id (its "name" row), for the ids the code refers to; the
  // generated header catalog/MessageIds.h holds the same names as constants.
  std::unordered_map<int, std::string> names;
  // Every malformed line, unknown piece and duplicate key, as "file:line: what".
  std::vector<std::string> problems;
};

// A message id as the code writes it: the plain number of the catalog files, kept an
// int so that ids computed from a first id and an offset (tables of consecutive
// texts) stay ordinary arithmetic.
using TMessageId = int;

inline constexpr int kCatalogMaxId = 99999999;

// The language column of a row that names an id instead of giving a text.
inline constexpr std::string_view kCatalogNameColumn{"name"};

// True when `name` may name an id: an ASCII letter, then letters and digits (it
// becomes a C++ identifier of the generated header).
bool IsCatalogName(std::string_view name);

inline constexpr int CatalogKey(int id, int language) { return id * 10 + language; }

// Splits a catalog text into pieces. On a malformed text (unknown piece, unbalanced
// brace, control character) returns false with `problem` set, and `pieces` holds the
// whole text as one literal piece so that the program still shows something.
bool ParseCatalogText(std::string_view text, std::vector<CatalogPiece> &pieces, std::string &problem);

// Reads the sources in order. Lines that do not read are left out; of two entries with
// the same key the first wins. A name row that is not an identifier, repeats a name
// or an id already named, or names an id without texts is reported and left out.
// Never throws for bad content: every fault goes to `problems`.
CatalogTable BuildCatalogTable(const std::vector<CatalogSource> &sources);

}  // namespace skimbolt
