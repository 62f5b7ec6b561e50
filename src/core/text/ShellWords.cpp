/*
 * Splits the text in one left-to-right scan, collecting the current word and a flag saying whether
 * a word has begun. Quoted pieces, escapes and plain bytes all add to the same word, so "a'b c'd"
 * is one word, "ab cd". Only a blank ends a word, and the last word is added once the scan ends.
 */
#include "text/ShellWords.h"

namespace skimbolt {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::vector<std::string>> SplitShellWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty() so that '' or "" alone still gives one empty word.
  bool inWord = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      // A backslash-newline adds nothing and does not begin a word, so the text "\\\n" alone gives
      // no words.
      if (text[i + 1] != '\n') {
        word += text[i + 1];
        inWord = true;
      }
      i += 2;
      continue;
    }
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(text.substr(i + 1, end - i - 1));
      inWord = true;
      i = end + 1;
      continue;
    }
    if (c == '"') {
      inWord = true;
      ++i;
      for (;;) {
        if (i >= text.size()) return std::nullopt;
        const char q = text[i];
        if (q == '"') {
          ++i;
          break;
        }
        // Any other escaped byte keeps its backslash: "a\b" gives a\b. A backslash just before the
        // end falls through and is added, and then the loop meets the end and reports the open
        // quote.
        if (q == '\\' && i + 1 < text.size()) {
          const char next = text[i + 1];
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word += next;
            i += 2;
            continue;
          }
          if (next == '\n') {
            i += 2;
            continue;
          }
        }
        word += q;
        ++i;
      }
      continue;
    }
    word += c;
    inWord = true;
    ++i;
  }
  // The word being built when the text ends.
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace skimbolt
