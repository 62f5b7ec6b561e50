/*
 * Reads a VORX session text by plain substring search. Each element is found by the first
 * case-insensitive match of its exact start tag in the enclosing text and the first end tag after
 * that, and its content is trimmed and unescaped. ParseDocument checks the signature, then checks
 * that </SiteList> is followed by </VORX>. It then optionally reads the description and settings,
 * and finally cuts the site list into <Site> blocks. Blocks that lost their end tag are split at
 * the next <Site> and read as damaged, and site losses and repairs are counted on the document
 * while its error goes from None to Repairable.
 */
#include "ReferenceSessionReader.h"

#include <charconv>
#include <cstdint>
#include <unordered_set>

#include "crawl/WebAddress.h"
#include "platform/AsciiText.h"
#include "text/Utf8Text.h"

namespace skimbolt::reference_reader {
namespace {

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
// A "]]>" inside CDATA content is written as "]]", a close, an open and ">". So "a]]>b" appears as
// "a]]]]><![CDATA[>b", and UnescapeCdata turns that run back into "]]>".
constexpr std::string_view kCdataSplit = "]]]]><![CDATA[>";
constexpr std::string_view kSiteStart = "<Site>";
constexpr std::string_view kSiteEnd = "</Site>";

// Every control byte and the space count as blank. Bytes 128 and above do not, because the cast
// makes them unsigned, so UTF-8 sequences at either end are kept.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Builds the literal start tag the search needs: ("Comment", "Lang", "en") gives <Comment
// Lang="en">, and an empty attribute name gives <Comment>. A tag with other spacing, quotes or
// more attributes is therefore not found.
std::string StartTag(std::string_view name, std::string_view attributeName, std::string_view attributeValue) {
  std::string tag = "<";
  tag += name;
  if (!attributeName.empty()) {
    tag += ' ';
    tag += attributeName;
    tag += "=\"";
    tag += attributeValue;
    tag += '"';
  }
  tag += '>';
  return tag;
}

// Returns the code point for a named or numeric reference given without its & and ;, or -1. It
// gives -1 when the reference is unknown, zero, a surrogate, above 0x10FFFF or not wholly digits.
// At most seven digits are read, so the value fits in 32 bits before the range test. "#x41" and
// "#65" both give 65, while "#" alone and "#x" are refused.
int EntityByte(std::string_view entity) {
  if (entity == "amp") return '&';
  if (entity == "lt") return '<';
  if (entity == "gt") return '>';
  if (entity == "quot") return '"';
  if (entity == "apos") return '\'';
  if (entity.size() >= 2 && entity[0] == '#') {
    std::uint32_t code = 0;
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size() || code == 0) return -1;
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    return static_cast<int>(code);
  }
  return -1;
}

// Replaces references with their UTF-8 bytes when the semicolon lies at most ten bytes after the
// ampersand. "&#x1F600;" (semicolon 8 bytes on) becomes four bytes. An unknown or too long
// reference is copied as it stands, ampersand included.
std::string UnescapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t semicolon = text.find(';', i + 1);
      if (semicolon != std::string_view::npos && semicolon - i <= 10) {
        const int code = EntityByte(text.substr(i + 1, semicolon - i - 1));
        if (code >= 0) {
          AppendUtf8(out, static_cast<char32_t>(code));
          // Moves to the semicolon; the loop's increment then steps past it.
          i = semicolon;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::string UnescapeCdata(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kCdataSplit.size()) == kCdataSplit) {
      out += kCdataClose;
      // Jumps to the last byte of the run so the increment leaves it entirely.
      i += kCdataSplit.size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Finds needle at or after from, ignoring ASCII case; an empty needle matches at from when from is
// within the text. Only the first byte is compared before the full comparison.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  const char first = LowerAscii(needle.front());
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (LowerAscii(text[i]) != first) continue;
    if (EqualsNoCaseAscii(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

// Same-named nested elements are not paired, since the end tag is the first after the start. With
// inCdata the CDATA markers are part of both tags, so the value is what lies between <![CDATA[ and
// ]]></name>, and an element written without CDATA is not found. Returns nothing when either tag
// is missing; otherwise it returns the trimmed content, which may be empty.
std::optional<std::string> FindElement(std::string_view text, std::string_view name, bool inCdata = false,
                                       std::string_view attributeName = {}, std::string_view attributeValue = {}) {
  std::string start = StartTag(name, attributeName, attributeValue);
  std::string end = "</" + std::string(name) + ">";
  if (inCdata) {
    start += kCdataOpen;
    end = std::string(kCdataClose) + end;
  }
  const std::size_t at = FindNoCase(text, start);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + start.size();
  const std::size_t to = FindNoCase(text, end, from);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(Trim(text.substr(from, to - from)));
}

// A missing element and an empty one both give an empty string here; callers that must tell them
// apart use FindElement.
std::string ReadElement(std::string_view text, std::string_view name, bool inCdata = false,
                        std::string_view attributeName = {}, std::string_view attributeValue = {}) {
  return FindElement(text, name, inCdata, attributeName, attributeValue).value_or(std::string());
}

// A text counts as whole only when </SiteList> occurs and </VORX> comes after it, so a file cut
// before its closing tags fails.
bool IsComplete(std::string_view text) {
  const std::size_t listEnd = FindNoCase(text, "</SiteList>");
  if (listEnd == std::string_view::npos) return false;
  return FindNoCase(text, "</VORX>", listEnd) != std::string_view::npos;
}

// The Lang attribute selects a comment's language. A field that is missing or empty after
// unescaping gives "-".
std::string DescriptionText(std::string_view description, std::string_view name, bool cdata = false,
                            std::string_view lang = {}) {
  std::string value = ReadElement(description, name, cdata, lang.empty() ? "" : "Lang", lang);
  value = cdata ? UnescapeCdata(value) : UnescapeText(value);
  return value.empty() ? std::string("-") : value;
}

}  // namespace

std::string DecodeDocument(std::string_view bytes) { return TextFileToUtf8(bytes); }

// Only the Manager inside the first Signature element is compared, ignoring ASCII case. A missing
// Signature gives an empty text and so fails.
bool HasSignature(std::string_view text) {
  const std::string signature = ReadElement(text, "Signature");
  return EqualsNoCaseAscii(ReadElement(signature, "Manager"), kVORXManagerName);
}

TVORXDocument ParseDocument(std::string_view text, bool withDescription, const TOptions &options) {
  TVORXDocument document;
  // Raises the error to Repairable but never overrides one already set.
  auto damage = [&document] {
    if (document.Error == TVORXError::None) document.Error = TVORXError::Repairable;
  };
  // These checks return at once with everything else at its default, so a foreign or truncated
  // text yields no sites.
  if (!HasSignature(text)) {
    document.Error = TVORXError::NotASession;
    return document;
  }
  if (!IsComplete(text)) {
    document.Error = TVORXError::Truncated;
    return document;
  }

  if (withDescription) {
    const std::string description = ReadElement(text, "Description");
    document.Description.Author = DescriptionText(description, "Author");
    document.Description.WebSite = DescriptionText(description, "WebSite");
    document.Description.Mail = DescriptionText(description, "Mail");
    document.Description.CommentEN = DescriptionText(description, "Comment", true, "en");
    document.Description.CommentFR = DescriptionText(description, "Comment", true, "fr");
    // A missing or unreadable PopUp counts as damage, whereas the other description fields fall
    // back to "-".
    const auto popUp = ParseVORXBool(ReadElement(description, "PopUp"));
    if (popUp) {
      document.Description.PopUp = *popUp;
    } else {
      damage();
    }

    const std::string settings = ReadElement(text, "Settings");
    // Settings are read only when the element has content, and entry i of Booleans or Integers
    // matches setting element i. A missing or empty value, or an integer that does not parse,
    // leaves its entry as it was. No settings value marks the document damaged.
    document.HasSettings = !settings.empty();
    const auto elements = VORXSettingElements();
    for (std::size_t i = 0; i < elements.size() && document.HasSettings; ++i) {
      const std::string value = UnescapeText(ReadElement(settings, elements[i].Element));
      if (value.empty()) continue;
      if (elements[i].Kind == TVORXValueKind::Boolean) {
        document.Booleans[i] = ParseVORXBool(value);
      } else if (const auto number = ParseVORXInteger(value)) {
        document.Integers[i] = ClampSetting(elements[i], *number);
      }
    }
  }

  // The text between <SiteList> and </SiteList>, where 10 is the length of <SiteList>. A missing
  // start tag gives an empty list and so no sites.
  const std::string_view list = [&text]() -> std::string_view {
    const std::size_t start = FindNoCase(text, "<SiteList>");
    const std::size_t end = start == std::string_view::npos ? start : FindNoCase(text, "</SiteList>", start);
    if (start == std::string_view::npos || end == std::string_view::npos) return {};
    return text.substr(start + 10, end - start - 10);
  }();
  // Blocks already read, compared by content: a block whose text equals an earlier one gives no
  // second site.
  std::unordered_set<std::string_view> taken;
  const auto elements = VORXSiteOptionElements();
  // Reads one site block; damaged means the block was cut from the list because its </Site> was
  // missing. A block without a Url is counted lost, and one whose Url is not a web address is
  // counted refused. Both are dropped before any option is read.
  const auto readBlock = [&](std::string_view block, bool damaged) {
    if (!taken.insert(block).second) return;
    TVORXSiteRecord site;
    site.Url = UnescapeText(ReadElement(block, "Url"));
    if (site.Url.empty()) {
      ++document.LostSiteBlocks;
      damage();
      return;
    }
    if (!IsWebAddress(site.Url)) {
      ++document.RefusedSites;
      damage();
      return;
    }
    if (damaged) {
      ++document.RecoveredSites;
      damage();
    }
    // When a damaged block also lost its </Options>, the options are taken from after <Options> (9
    // bytes) to the end of the block, so values written before the next site are kept.
    const auto optionsElement = FindElement(block, "Options");
    std::string_view optionText = optionsElement ? std::string_view(*optionsElement) : std::string_view();
    if (!optionsElement && damaged) {
      const std::size_t open = FindNoCase(block, "<Options>");
      if (open != std::string_view::npos) optionText = block.substr(open + 9);
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto &element = elements[i];
      const auto raw = FindElement(optionText, element.Element);
      // Text options are always set, to an empty string when missing, and never count as repaired.
      if (element.Kind == TVORXValueKind::String) {
        site.SetText(i, UnescapeText(raw.value_or(std::string())));
        continue;
      }
      const std::string value = raw ? UnescapeText(*raw) : std::string();
      if (element.Kind == TVORXValueKind::Boolean) {
        if (const auto b = ParseVORXBool(value)) site.SetFlag(i, *b);
      } else if (const auto number = ParseVORXInteger(value)) {
        site.SetNumber(i, ClampSiteOption(element, *number, options));
      }
      // A flag or number that is missing or does not parse leaves the option unset, and each such
      // option adds one to the repaired count.
      if (!site.Has(i)) {
        ++document.RepairedOptions;
        damage();
      }
    }
    document.Sites.push_back(std::move(site));
  };
  std::size_t at = 0;
  for (;;) {
    // Each pass searches for the next <Site> from just after the previous </Site>.
    const std::size_t start = FindNoCase(list, kSiteStart, at);
    if (start == std::string_view::npos) break;
    const std::size_t end = FindNoCase(list, kSiteEnd, start + kSiteStart.size());
    // No </Site> remains, so the rest of the list is read as damaged blocks, one per <Site>.
    // Searching from 1 keeps a block's own start tag from being found again.
    if (end == std::string_view::npos) {
      std::string_view rest = list.substr(start);
      for (std::size_t inner = FindNoCase(rest, kSiteStart, 1); inner != std::string_view::npos;
           inner = FindNoCase(rest, kSiteStart, 1)) {
        readBlock(rest.substr(0, inner), true);
        rest = rest.substr(inner);
      }
      readBlock(rest, true);
      break;
    }
    // The block includes its </Site>. If an earlier site lost its end, the block holds several
    // <Site> tags. Each piece before the last is read as damaged, and only the last, which owns
    // the </Site>, as sound: "<Site>A<Site>B</Site>" gives A damaged and B sound.
    std::string_view block = list.substr(start, end + kSiteEnd.size() - start);
    at = end + kSiteEnd.size();
    for (std::size_t inner = FindNoCase(block, kSiteStart, 1); inner != std::string_view::npos;
         inner = FindNoCase(block, kSiteStart, 1)) {
      readBlock(block.substr(0, inner), true);
      block = block.substr(inner);
    }
    readBlock(block, false);
  }
  return document;
}

}  // namespace skimbolt::reference_reader
