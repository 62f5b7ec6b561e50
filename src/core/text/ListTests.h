#pragma once
// Tests of a text against a list of texts (media-type prefixes, refused
// extensions, protocol lists). Stateless; any thread.

#include <string_view>

#include "text/StringList.h"

namespace skimbolt {

// Ignoring case, some entry occurs at the start of text.
bool StartsWithAny(std::string_view text, const TStringList &list);
// Ignoring case, the first occurrence of some entry in text ends at its end.
bool EndsWithAny(std::string_view text, const TStringList &list);
// Text occurs inside some entry (an empty text never does).
bool ContainedInAny(std::string_view text, const TStringList &list);
bool InList(std::string_view text, const TStringList &list);
// Index of the first entry equal to text, or -1.
int IndexInList(std::string_view text, const TStringList &list);

}  // namespace skimbolt
