/*
 * Cuts text into address items and sorts each one as Web, NotWeb or Unreadable before any site is
 * made from it. Classify trims blank bytes at both ends and keeps at most kUrlListMaxItemBytes of
 * the text. It marks empty, overlong or control-byte items Unreadable, and only then asks
 * IsWebAddress. SplitUrlList cuts at a separator, while ReadUrlList first decodes the file to
 * UTF-8 and cuts at line ends.
 */
#include "session/UrlList.h"

#include "crawl/WebAddress.h"
#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

// Blank is any byte from 0 to 32, or DEL; bytes of 128 and above, as in UTF-8 sequences, are never
// trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

TUrlListItem Classify(std::string_view raw) {
  TUrlListItem item;
  const std::string_view text = Trim(raw);
  // The text is kept even for an Unreadable item: a 9000-byte line keeps its first 8192 bytes.
  item.Text.assign(text.substr(0, kUrlListMaxItemBytes));
  if (text.empty() || text.size() > kUrlListMaxItemBytes) {
    item.Kind = TUrlListItemKind::Unreadable;
    return item;
  }
  // Trimming cleared control bytes only at the ends, so one inside, such as a tab between words,
  // makes the item Unreadable.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      item.Kind = TUrlListItemKind::Unreadable;
      return item;
    }
  }
  if (!IsWebAddress(text)) item.Kind = TUrlListItemKind::NotWeb;
  return item;
}

}  // namespace

std::vector<TUrlListItem> SplitUrlList(std::string_view text, char separator) {
  std::vector<TUrlListItem> items;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find(separator, at);
    if (end == std::string_view::npos) break;
    items.push_back(Classify(text.substr(at, end - at)));
    at = end + 1;
  }
  // With a tab as separator, "a\tb" gives "a", then "b" forced Unreadable; "a\t" gives only "a",
  // since nothing follows the last separator.
  if (at < text.size()) {
    TUrlListItem rest = Classify(text.substr(at));
    rest.Kind = TUrlListItemKind::Unreadable;
    items.push_back(std::move(rest));
  }
  return items;
}

std::vector<TUrlListItem> ReadUrlList(std::string_view bytes) {
  const std::string text = TextFileToUtf8(bytes);
  const std::string_view view(text);
  std::vector<TUrlListItem> items;
  std::size_t i = 0;
  while (i < view.size()) {
    const std::size_t end = view.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      items.push_back(Classify(view.substr(i)));
      break;
    }
    items.push_back(Classify(view.substr(i, end - i)));
    // CR LF is one line end, so "a\r\n\r\nb" gives "a", an empty Unreadable item, then "b".
    i = end + ((view[end] == '\r' && end + 1 < view.size() && view[end + 1] == '\n') ? 2 : 1);
  }
  return items;
}

}  // namespace skimbolt
