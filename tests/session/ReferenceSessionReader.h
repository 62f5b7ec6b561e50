#pragma once
// A frozen copy of the session reader as it was before it was rewritten for
// speed: a search for every element from the start of its enclosing text,
// one text per value. Its reading of characters follows the program's text
// (UTF-8, older code-page files read as Windows-1252, character references
// as their UTF-8 form), so that the comparison is of the parsing alone. The tests compare the program's reader with it over
// fixtures, generated sessions and damaged files; it is never part of the
// program.

#include <string>
#include <string_view>

#include "session/VORXManager.h"

namespace skimbolt::reference_reader {

// The document's bytes as the program's text (byte-order mark dropped,
// valid UTF-8 kept, anything else read as Windows-1252).
std::string DecodeDocument(std::string_view bytes);
// The whole document read as the program read it (program text).
TVORXDocument ParseDocument(std::string_view text, bool withDescription, const TOptions &options);
// The signature check.
bool HasSignature(std::string_view text);

}  // namespace skimbolt::reference_reader
