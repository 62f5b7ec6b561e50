#pragma once
// The message catalog: every user-visible text by numeric id, in English (0) or
// French (1). The texts live in data/catalog/*.txt (format in its README) and are
// read once, on first use, from the files compiled into the program. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "catalog/CatalogFormat.h"
#include "catalog/CatalogTable.h"
#include "catalog/MakerPages.h"
#include "platform/SettingsHive.h"
#include "text/TitleCase.h"

namespace skimbolt {

// Run-time words inserted in the texts.
inline constexpr std::string_view ProductName{"Skimbolt"};
inline constexpr std::string_view ItemWord{"IM"};
inline constexpr std::string_view ItemWordPartitive{"d'IM"};

// What a lookup yields for a key that the catalog does not hold.
inline constexpr std::string_view kMissingCatalogText{"##########"};

inline constexpr int kEnglish = 0;
inline constexpr int kFrench = 1;

// Interface language, 0 English or 1 French; 0 at start. Any thread may read it; the
// user-interface thread writes it. A value other than 0 or 1 is refused (returns
// false, the language stays as it was).
int CurrentLanguage();
bool SetCurrentLanguage(int language);

// The text of `id` in the current language, or in `language`. An id or language that
// the catalog does not hold yields kMissingCatalogText; an empty entry yields "".
std::string GetCatalogText(int id);
std::string GetCatalogText(int id, int language);

// Screen size read by the texts that show it, at the moment of the lookup. The
// desktop program installs its provider; without one (or with nullptr) the size is
// kDefaultScreenSize. The provider may be called from any thread.
struct ScreenSize {
  int width = 0;
  int height = 0;
};
inline constexpr ScreenSize kDefaultScreenSize{1280, 1024};
using ScreenSizeProvider = ScreenSize (*)();
void SetScreenSizeProvider(ScreenSizeProvider provider);

// Display text of a site state code (0..255; codes outside the known states show
// "unknown"), in the current language.
int SiteStateTextId(int code);
std::string SiteStateText(int code);

// The catalog text of a settings-file problem (its %s: the report's Path), 0 for
// THiveProblem::None.
int HiveProblemTextId(THiveProblem problem);

// Display text of a rule origin letter ("G", "U", "C"; anything else is a system
// rule), in the current language.
int RuleOriginTextId(std::string_view letter);
std::string RuleOriginText(std::string_view letter);

// The catalog as read from the embedded files, and every problem met while reading
// them (malformed lines, unknown pieces, duplicate keys). The program runs with
// problems (a bad line is left out); the tests require none.
const CatalogTable &LoadedCatalog();
std::vector<std::string> ValidateMessageCatalog();

}  // namespace skimbolt
