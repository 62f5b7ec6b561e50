#include "text/RepeatedReplace.h"

#include <cstring>

namespace skimbolt {

std::string ReplaceOnce(std::string_view text, std::string_view search, std::string_view replacement) {
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t p = text.find(search); p != std::string_view::npos; p = text.find(search, from)) {
    out.append(text.substr(from, p - from));
    out.append(replacement);
    from = p + search.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string ReplaceRepeatedly(std::string_view text, std::string_view search, std::string_view replacement) {
  if (search.empty()) return std::string(text);
  std::size_t first = text.find(search);
  if (first == std::string_view::npos) return std::string(text);
  if (replacement.find(search) != std::string_view::npos) return ReplaceOnce(text, search, replacement);

  // Characters are moved one by one to `out`, which never holds an occurrence;
  // an occurrence can only end at the character just moved. The replacement
  // goes back in front of the unread text, so that it is examined together
  // with what precedes and follows it, as a fresh search from the start would.
  const std::size_t length = search.size();
  const char last = search.back();
  const bool shrinks = replacement.size() < length;
  std::size_t budget = 4 * text.size() + 1024;  // only consulted when the text does not shrink

  std::string out(text.substr(0, first));
  out.reserve(text.size() + replacement.size());
  std::string pending;  // unread characters in front of text[next], last one first
  std::size_t next = first;
  while (true) {
    char c;
    if (!pending.empty()) {
      c = pending.back();
      pending.pop_back();
    } else if (next < text.size()) {
      c = text[next++];
    } else {
      break;
    }
    out.push_back(c);
    if (c != last || out.size() < length ||
        std::memcmp(out.data() + out.size() - length, search.data(), length) != 0)
      continue;
    if (!shrinks && budget-- == 0) break;
    out.resize(out.size() - length);
    pending.append(replacement.rbegin(), replacement.rend());
  }
  out.append(pending.rbegin(), pending.rend());
  out.append(text.substr(next));
  return out;
}

}  // namespace skimbolt
