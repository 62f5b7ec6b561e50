#pragma once
// Reading messenger identifiers out of links, and cleaning them.

#include <string>
#include <string_view>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImCollectionHost.h"

namespace skimbolt {

// The identifier text of a messenger or presence link, by the link's kind
// (ClassifyLink); several identifiers may come separated by ";". Empty when
// the link yields none: a page link, or a link from which nothing was removed.
std::string ExtractImIdentifier(std::string_view link);

// The cleaning applied to a pending identifier before it is filtered. Only the
// e-mail-like networks (0, 5, 7) are touched: every "mailto:" removed and the
// text cut at the first "?"; with ExtraCar, leading "20" and "22" pairs
// stripped; with Clean, only "-", ".", "0"-"9", "@", "_" and "a"-"z" kept and
// leading and trailing dots removed.
std::string CleanImIdentifier(std::string_view identifier, TImNetwork network, const TImCollectionSettings &settings);

// An identifier that can never be recorded: empty, exactly "@", or holding
// "@" two or more times.
bool IsRefusedImIdentifier(std::string_view identifier);

}  // namespace skimbolt
