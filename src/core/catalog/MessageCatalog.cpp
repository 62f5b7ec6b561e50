/*
 * Serves catalog texts by id and language from a table built once from the embedded catalog files.
 * It also maps state codes, settings-file problems and rule-origin letters to message ids.
 * Composing a text turns each piece into a string: literals as stored, run-time words from
 * constants, and screen dimensions from the provider at the moment of the lookup. The table, the
 * current language and the screen-size provider may be read from any thread.
 */
#include "catalog/MessageCatalog.h"

#include <atomic>
#include <charconv>
#include <cstdint>

#include "catalog/MessageIds.h"
#include "platform/EmbeddedData.h"

namespace skimbolt {
namespace {

// Relaxed ordering is enough because the language is a single byte that publishes no other data.
std::atomic<std::uint8_t> g_language{0};
// The provider is stored with release and loaded with acquire, so a provider installed on one
// thread is seen whole by another.
std::atomic<ScreenSizeProvider> g_screenSize{nullptr};

constexpr std::string_view kCatalogFolder{"catalog/"};
constexpr std::string_view kCatalogExtension{".txt"};
constexpr std::string_view kIndent{"   "};

// Program-lifetime data below is never destroyed: a walker abandoned by a
// forced stop may still write a log line while the process exits.
const std::string &ItemWordTitle() {
  static const std::string *const title = new std::string(TitleCase(ItemWord));
  return *title;
}

CatalogTable LoadEmbeddedCatalog() {
  std::vector<CatalogSource> sources;
  // Only names ending in ".txt" are read. When two files give the same key, the one earlier in
  // this listing wins.
  for (const std::string &path : data::List(kCatalogFolder)) {
    if (path.size() < kCatalogExtension.size() ||
        path.compare(path.size() - kCatalogExtension.size(), kCatalogExtension.size(), kCatalogExtension) != 0)
      continue;
    sources.push_back({path, data::Find(path)});
  }
  return BuildCatalogTable(sources);
}

ScreenSize CurrentScreenSize() {
  const ScreenSizeProvider provider = g_screenSize.load(std::memory_order_acquire);
  // Without a provider the size is 1280 by 1024.
  return provider ? provider() : kDefaultScreenSize;
}

// Decimal form of a number in a caller's buffer.
std::string_view Decimal(int value, char (&buffer)[16]) {
  // Sixteen characters hold any int, since its longest decimal form, sign included, is eleven
  // characters.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

// Joins the pieces of an entry. Two passes over the pieces (length, then copy) so
// that the only allocation is the result's.
std::string Compose(const std::vector<CatalogPiece> &pieces) {
  char widthBuffer[16];
  char heightBuffer[16];
  std::string_view width;
  std::string_view height;
  // The provider is called at most once per lookup, and only when a size piece is present, so
  // width and height come from the same reading.
  for (const CatalogPiece &piece : pieces) {
    if (piece.kind == CatalogPieceKind::ScreenWidth || piece.kind == CatalogPieceKind::ScreenHeight) {
      const ScreenSize size = CurrentScreenSize();
      width = Decimal(size.width, widthBuffer);
      height = Decimal(size.height, heightBuffer);
      break;
    }
  }

  // The returned views point into the pieces, the constants or the local buffers, all of which
  // outlive both passes.
  auto part = [&](const CatalogPiece &piece) -> std::string_view {
    switch (piece.kind) {
      case CatalogPieceKind::Text:
      case CatalogPieceKind::HardwarePage: return piece.text;
      case CatalogPieceKind::ProductName: return ProductName;
      case CatalogPieceKind::ItemWord: return ItemWord;
      case CatalogPieceKind::ItemWordPartitive: return ItemWordPartitive;
      case CatalogPieceKind::ItemWordTitle: return ItemWordTitle();
      case CatalogPieceKind::Indent: return kIndent;
      case CatalogPieceKind::CRLF: return "\r\n";
      case CatalogPieceKind::Tab: return "\t";
      case CatalogPieceKind::LBrace: return "{";
      case CatalogPieceKind::RBrace: return "}";
      case CatalogPieceKind::MakerHost: return MakerHost;
      case CatalogPieceKind::MakerSiteName: return MakerSiteName;
      case CatalogPieceKind::ScreenWidth: return width;
      case CatalogPieceKind::ScreenHeight: return height;
    }
    // Reached only for a kind outside the enumeration, which adds nothing to the text.
    return {};
  };

  std::size_t length = 0;
  for (const CatalogPiece &piece : pieces) length += part(piece).size();
  std::string out;
  out.reserve(length);
  for (const CatalogPiece &piece : pieces) out += part(piece);
  return out;
}

}  // namespace

int CurrentLanguage() { return g_language.load(std::memory_order_relaxed); }

bool SetCurrentLanguage(int language) {
  if (language != kEnglish && language != kFrench) return false;
  g_language.store(static_cast<std::uint8_t>(language), std::memory_order_relaxed);
  return true;
}

const CatalogTable &LoadedCatalog() {
  // A function-local static is initialized once even when the first calls race, so the files are
  // parsed a single time.
  static const CatalogTable *const table = new CatalogTable(LoadEmbeddedCatalog());
  return *table;
}

// Returns a copy of the problems, so callers cannot alter the shared table.
std::vector<std::string> ValidateMessageCatalog() { return LoadedCatalog().problems; }

std::string GetCatalogText(int id) { return GetCatalogText(id, CurrentLanguage()); }

std::string GetCatalogText(int id, int language) {
  // Bad ids and languages are answered before the table is touched, so they never cause it to
  // load.
  if (id < 1 || id > kCatalogMaxId || (language != kEnglish && language != kFrench))
    return std::string(kMissingCatalogText);
  const CatalogTable &table = LoadedCatalog();
  // For example, id 42 in French looks up key 421.
  const auto found = table.entries.find(CatalogKey(id, language));
  if (found == table.entries.end()) return std::string(kMissingCatalogText);
  return Compose(found->second.pieces);
}

void SetScreenSizeProvider(ScreenSizeProvider provider) {
  g_screenSize.store(provider, std::memory_order_release);
}

int SiteStateTextId(int code) {
  // States 0 to 9 have consecutive texts from the queued state's.
  if (code >= 0 && code <= 9) return msg::StateQueued + code;
  switch (code) {
    case 10: return msg::RefusedOptionSRoot;
    case 11: return msg::Redirected;
    case 12: return msg::InaccessibleHeader;
    // Codes 13 and 14 share one text.
    case 13:
    case 14: return msg::Recycling;
    default: return msg::StateUnknown;
  }
}

std::string SiteStateText(int code) { return GetCatalogText(SiteStateTextId(code)); }

int HiveProblemTextId(THiveProblem problem) {
  switch (problem) {
    case THiveProblem::None: return 0;
    case THiveProblem::Damaged: return msg::HiveDamaged;
    case THiveProblem::NewerFormat: return msg::HiveNewerFormat;
    case THiveProblem::NotSetAside: return msg::HiveNotSetAside;
    case THiveProblem::SaveFailed: return msg::HiveSaveFailed;
    case THiveProblem::FolderFailed: return msg::HiveFolderFailed;
  }
  // Reached only for a value outside the enumeration, and answered with 0, the same as None.
  return 0;
}

int RuleOriginTextId(std::string_view letter) {
  // The letter must match exactly, so "g" or "GU" counts as a system rule.
  if (letter == "G") return msg::GenericRule;
  if (letter == "U") return msg::UserRule;
  if (letter == "C") return msg::CommunityRule;
  return msg::SystemRule;
}

std::string RuleOriginText(std::string_view letter) { return GetCatalogText(RuleOriginTextId(letter)); }

}  // namespace skimbolt
