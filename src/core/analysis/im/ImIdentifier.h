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
// Blanks and control characters around the link are ignored, and a "//"
// right after the scheme ("gg://1048224") is read as the form without it;
// the xmpp form keeps its own rule ("xmpp://" and the first "//" of the
// address removed).
std::string ExtractImIdentifier(std::string_view link);

// Text without the blanks and control characters at its ends (codes 0..32,
// 127 and the no-break space U+00A0, in UTF-8 or as the stray byte 0xA0).
std::string_view TrimBlanksAndControls(std::string_view text);

// The cleaning applied to a pending identifier before it is filtered. Only the
// e-mail-like networks (0, 5, 7) are touched: every "mailto:" removed and the
// text cut at the first "?"; with ExtraCar, leading "20" and "22" pairs
// stripped; with Clean, only "-", ".", "0"-"9", "@", "_" and "a"-"z" kept and
// leading and trailing dots removed.
std::string CleanImIdentifier(std::string_view identifier, TImNetwork network, const TImCollectionSettings &settings);

// An identifier that can never be recorded: empty, exactly "@", holding "@"
// two or more times, or holding a control character (codes 0..31 and 127).
bool IsRefusedImIdentifier(std::string_view identifier);

}  // namespace skimbolt
