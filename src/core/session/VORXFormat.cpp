/*
 * Holds the element tables of the session document and the text helpers both directions of the
 * manager use. These cover escaping and unescaping element and CDATA values, parsing booleans and
 * integers, and clamping values into the ranges the tables give. The element reader rests on a
 * case-insensitive search. Writers append whole CR LF lines to the caller's string, and readers
 * return the content from the first matching start text to the next matching end text. The only
 * state is the constant tables and the slot array computed from them at compile time.
 */
#include "session/VORXFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "config/OptionControls.h"
#include "config/Options.h"
#include "platform/AsciiText.h"
#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

using C = TSiteWalkerCapabilities;
using K = TVORXValueKind;

constexpr std::int32_t kAny = 0;

// Each entry pairs the element name in the Settings block with the option key it is read from and
// applied to, and its kind. The index in this table is also the index into a parsed document's
// Booleans and Integers arrays, so the order matters to both sides.
const std::array<TVORXSettingElement, kVORXSettingCount> kSettings = {{
    {"AgentFurtive", "AgentFurtiveMode", K::Boolean},
    {"BehaviourAdaptativeFactor", "AgentAdaptativeFactor", K::Integer},
    {"BehaviourAdaptativeMethod", "AgentAdaptativeUse", K::Boolean},
    {"BehaviourHumanMaxWait", "AgentHumanMaxWait", K::Integer},
    {"BehaviourHumanSimulate", "AgentHumanBehaviour", K::Boolean},
    {"BehaviourSpeedFactor", "AgentSpeedFactor", K::Integer},
    {"BehaviourWalkerMaxpause", "AgentMaxPause", K::Integer},
    {"IncludeExcludeModeForCollector", "FinderIMIEMode", K::Integer},
    {"IncludeExcludeModeForScanner", "ScannerMailIEMode", K::Integer},
    {"IncludeExcludeModeForWalker", "ScannerLinkIEMode", K::Integer},
    {"InterfaceShowErrorString", "ExtendedErrors", K::Boolean},
    {"SiteBlackListable", "WalkerUseBlackList", K::Boolean},
    {"SiteSlow", "SiteSlow", K::Boolean},
    {"SiteSlowAdapt", "SiteSlowAdapt", K::Boolean},
    {"SiteSlowAdaptMaxFactor", "SiteSlowAdaptMaxFactor", K::Integer},
    {"TimeOutRead", "AgentReadTimeOut", K::Integer},
    {"TimeOutConnect", "AgentReadTimeOut", K::Integer},
}};

// Each entry gives a site-option element, its kind, the capabilities member it maps to and, for
// integers, the allowed range. Table order is the order elements are written inside Options and
// the index into a site record. The four walker limits start at zero and take their upper bound
// from the option named last.
constexpr std::array<TVORXSiteOptionElement, kVORXSiteOptionCount> kSiteOptions = {{
    {"ContentCompressed", K::Boolean, &C::AgentHandleCompressed, kAny, kAny, {}},
    {"Cookies", K::Boolean, &C::AgentCookiesManagerUse, kAny, kAny, {}},
    {"MailClean", K::Boolean, &C::Clean, kAny, kAny, {}},
    {"MailCorrectExtraCar", K::Boolean, &C::ExtraCar, kAny, kAny, {}},
    {"MailDecode", K::Boolean, &C::Decode, kAny, kAny, {}},
    {"MailPoisoner", K::Boolean, &C::AntiPoisonerUse, kAny, kAny, {}},
    {"MailPoisonerLimit", K::Integer, &C::AntiPoisonerLimit, 10, 500, {}},
    {"MailDeleteNoise", K::Boolean, &C::Supress, kAny, kAny, {}},
    {"MailSubstitute", K::Boolean, &C::Substitute, kAny, kAny, {}},
    {"MailValidate", K::Boolean, &C::Validate, kAny, kAny, {}},
    {"AcceptedPrototypes", K::String, &C::AcceptedPrototypes, kAny, kAny, {}},
    {"AcceptedTypes", K::String, &C::AcceptedTypes, kAny, kAny, {}},
    {"PageLimitMimeType", K::Boolean, &C::ScannerLimitMimeType, kAny, kAny, {}},
    {"ExtensionFilter", K::Boolean, &C::ScannerExtensionFilter, kAny, kAny, {}},
    {"PageLimitSize", K::Boolean, &C::ScannerLimitSize, kAny, kAny, {}},
    {"PageMaxSize", K::Integer, &C::ScannerMaxSize, 5, 2000, {}},
    {"PageRetry", K::Integer, &C::AgentRetry, 0, 20, {}},
    {"ParamsForceEncode", K::Boolean, &C::AgentForceEncode, kAny, kAny, {}},
    {"ScanHandleCDATA", K::Boolean, &C::AgentHandleCDATA, kAny, kAny, {}},
    {"ScanHandleIFrames", K::Boolean, &C::AgentHandleFrames, kAny, kAny, {}},
    {"ScanHandleXML", K::Boolean, &C::AgentHandleXML, kAny, kAny, {}},
    {"ScanPreClean", K::Boolean, &C::ScannerPreClean, kAny, kAny, {}},
    {"ScanMailTo", K::Boolean, &C::FinderMailTo, kAny, kAny, {}},
    {"ScanSource", K::Boolean, &C::FinderSource, kAny, kAny, {}},
    {"ScanIMPresence", K::Boolean, &C::FinderIMPresence, kAny, kAny, {}},
    {"SiteMetaRefreshRedirects", K::Boolean, &C::AgentHandleMetaRedirects, kAny, kAny, {}},
    {"SiteNoEvasion", K::Boolean, &C::WalkerNoEvasion, kAny, kAny, {}},
    {"SiteRedirects", K::Boolean, &C::AgentHandleRedirects, kAny, kAny, {}},
    {"SiteScriptRedirects", K::Boolean, &C::AgentHandleScriptedRedirects, kAny, kAny, {}},
    {"SiteMaximumRedirects", K::Integer, &C::AgentMaxRedirects, 1, 40, {}},
    {"SiteSecured", K::Boolean, &C::AgentHandleSSL, kAny, kAny, {}},
    {"WalkerPageDepth", K::Integer, &C::WalkerDefaultDepthPage, 0, 0, "WalkerAllowedDepthPage"},
    {"WalkerPageMax", K::Integer, &C::WalkerDefaultMaxPage, 0, 0, "WalkerAllowedMaxPage"},
    {"WalkerSiteDepth", K::Integer, &C::WalkerDefaultDepthSite, 0, 0, "WalkerAllowedDepthSite"},
    {"WalkerSiteMax", K::Integer, &C::WalkerDefaultMaxSite, 0, 0, "WalkerAllowedMaxSite"},
}};

// The text elements' places among themselves, by element.
constexpr std::array<std::size_t, kVORXSiteOptionCount> TextSlots() {
  std::array<std::size_t, kVORXSiteOptionCount> slots{};
  std::size_t next = 0;
  // Only String elements get a running slot number. With AcceptedPrototypes at index 10 and
  // AcceptedTypes at 11, slots[10] is 0 and slots[11] is 1, and every other entry stays 0, so the
  // result means something only for String elements.
  for (std::size_t i = 0; i < kSiteOptions.size(); ++i) slots[i] = kSiteOptions[i].Kind == K::String ? next++ : 0;
  return slots;
}
constexpr std::size_t TextCount() {
  std::size_t count = 0;
  for (const auto &element : kSiteOptions) count += element.Kind == K::String ? 1 : 0;
  return count;
}
// Adding a String element to the table without raising kVORXSiteTextCount fails to compile.
static_assert(TextCount() == kVORXSiteTextCount, "every text element needs its place in a site record");
constexpr std::array<std::size_t, kVORXSiteOptionCount> kTextSlots = TextSlots();

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// No byte of `text` is above 127.
// Program text as the file holds it: UTF-8, any stray byte (which no text of
// the program should hold) as the replacement character, so that the file
// is read back as UTF-8.
std::string WellFormed(std::string text) { return IsValidUtf8(text) ? text : WellFormedUtf8(text); }

bool IsAsciiOnly(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const char *p = text.data();
  std::size_t left = text.size();
  // Eight bytes at a time, four words folded together before the test.
  while (left >= 32) {
    std::uint64_t words[4];
    // memcpy reads the 32 bytes without relying on the text's alignment. OR-ing the four words and
    // masking the top bit of every byte tests all 32 bytes with one comparison.
    std::memcpy(words, p, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) return false;
    p += 32;
    left -= 32;
  }
  for (; left > 0; ++p, --left)
    if (static_cast<unsigned char>(*p) > 127) return false;
  return true;
}

// Builds "<name>" or "<name attr="value">" with exactly one space and double quotes. The reader
// searches for this same text, so an attribute spelled any other way (single quotes, extra spaces)
// is not matched.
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

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
// Stands in for "]]>" inside a CDATA value: one section ends after "]]" and a new one starts
// before ">". For example "a]]>b" is written as "a]]]]><![CDATA[>b", and UnescapeVORXCdata joins
// it back.
constexpr std::string_view kCdataSplit = "]]]]><![CDATA[>";

// Characters XML 1.0 does not allow in a document, whatever their form.
bool IsForbiddenControl(unsigned char c) { return c < 32 && c != '\t' && c != '\n' && c != '\r'; }

// Appends the text of a character reference or entity (UTF-8); false for
// anything else, which is then kept as written.
bool AppendEntity(std::string_view entity, std::string &out) {
  if (entity == "amp") return out += '&', true;
  if (entity == "lt") return out += '<', true;
  if (entity == "gt") return out += '>', true;
  if (entity == "quot") return out += '"', true;
  if (entity == "apos") return out += '\'', true;
  // A numeric reference is "#" with decimal digits or "#x"/"#X" with hex digits; "#65" and "#x41"
  // both append "A".
  if (entity.size() >= 2 && entity[0] == '#') {
    std::uint32_t code = 0;
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    // Seven digits at most keeps the number inside 32 bits before the range test below.
    if (digits.empty() || digits.size() > 7) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // Refuses digits invalid in the base, trailing characters such as "#12a", and code 0, which
    // XML does not allow.
    if (error != std::errc() || end != digits.data() + digits.size() || code == 0) return false;
    // A character: not a surrogate half, not past the last one.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    AppendUtf8(out, static_cast<char32_t>(code));
    return true;
  }
  return false;
}

}  // namespace

std::string_view TrimVORXBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::span<const TVORXSettingElement> VORXSettingElements() { return kSettings; }
std::span<const TVORXSiteOptionElement> VORXSiteOptionElements() { return kSiteOptions; }
// Meaningful only for String elements. `element` must be an index into the site-option table.
std::size_t VORXSiteTextSlot(std::size_t element) { return kTextSlots[element]; }

TVORXRange SiteOptionRange(const TVORXSiteOptionElement &element, const TOptions &options) {
  std::int32_t max = element.Max;
  // A bound named by MaxOption is read from the current options and never taken below zero. For
  // example, WalkerPageMax with WalkerAllowedMaxPage at -3 gets the range 0 to 0.
  if (!element.MaxOption.empty()) max = std::max<std::int32_t>(0, options.GetInt(element.MaxOption));
  // Raising the upper bound to Min keeps lo <= hi, which std::clamp requires.
  return {element.Min, std::max(element.Min, max)};
}

std::int32_t ClampSiteOption(const TVORXSiteOptionElement &element, std::int32_t value, const TOptions &options) {
  const TVORXRange range = SiteOptionRange(element, options);
  // PageRetry allows 0 to 20, so 25 becomes 20 and -1 becomes 0.
  return std::clamp(value, range.Min, range.Max);
}

std::int32_t ClampSetting(const TVORXSettingElement &element, std::int32_t value) {
  // The options module clamps by option key first. The adaptive factor is then rounded down to a
  // multiple of 20, so 57 becomes 40.
  value = ClampOptionValue(element.Option, value);
  // The adaptive factor is one of four steps of 20.
  if (element.Option == "AgentAdaptativeFactor") value -= value % 20;
  return value;
}

std::string_view VORXBoolText(bool value) { return value ? "True" : "False"; }

std::optional<bool> ParseVORXBool(std::string_view text) {
  if (EqualsNoCaseAscii(text, "True")) return true;
  if (EqualsNoCaseAscii(text, "False")) return false;
  return std::nullopt;
}

std::optional<std::int32_t> ParseVORXInteger(std::string_view text) {
  // std::from_chars accepts only a "-" sign, so a leading "+" is dropped first; a lone "+" is then
  // empty and refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // Out-of-range numbers and trailing text are refused, so "12px" and "3000000000" both give no
  // value.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Only "&", "<" and ">" become entities, because values go into element text, not attributes.
// Control characters XML forbids become spaces and are not restored on reading.
std::string EscapeVORXText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (IsForbiddenControl(byte)) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return WellFormed(std::move(out));
}

std::string EscapeVORXCdata(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value.substr(i, kCdataClose.size()) == kCdataClose) {
      out += kCdataSplit;
      // Skips the other two characters of "]]>"; the loop's ++i covers the first.
      i += kCdataClose.size() - 1;
    } else {
      const auto byte = static_cast<unsigned char>(value[i]);
      out += IsForbiddenControl(byte) ? ' ' : value[i];
    }
  }
  return WellFormed(std::move(out));
}

std::string UnescapeVORXText(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t semicolon = text.find(';', i + 1);
      // Allows at most nine characters between "&" and ";", which is enough for "&#x10FFFF;". A
      // lone "&" far from any ";" therefore stays literal.
      if (semicolon != std::string_view::npos && semicolon - i <= 10) {
        // When the entity is refused, the "&" is copied as a plain character and scanning goes on,
        // so "&nbsp;" survives unchanged.
        if (AppendEntity(text.substr(i + 1, semicolon - i - 1), out)) {
          i = semicolon;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::string UnescapeVORXCdata(std::string_view text) {
  if (text.find(kCdataSplit) == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kCdataSplit.size()) == kCdataSplit) {
      out += kCdataClose;
      i += kCdataSplit.size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string_view DecodeVORXDocument(std::string_view bytes, std::string &storage) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view body = bytes;
  if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark) body.remove_prefix(kByteOrderMark.size());
  // The program's own files are UTF-8 and read in place; older versions
  // wrote their code page, which is read as such.
  if (IsAsciiOnly(body) || IsValidUtf8(body)) return body;
  // The returned view now points into storage, which must outlive every view taken from the
  // result.
  storage = StoredTextToUtf8(body);
  return storage;
}

void WriteVORXLine(std::string &out, int indent, std::string_view text) {
  out.append(static_cast<std::size_t>(indent), ' ');
  out += text;
  out += "\r\n";
}

void WriteVORXElement(std::string &out, std::string_view name, std::string_view value, int extraIndent,
                      bool inCdata, std::string_view attributeName, std::string_view attributeValue) {
  // Element lines sit two spaces deeper than the block lines at indent 2, plus the caller's extra
  // indent; extraIndent 3 gives five spaces.
  out.append(static_cast<std::size_t>(2 + extraIndent), ' ');
  out += StartTag(name, attributeName, attributeValue);
  if (inCdata) {
    out += kCdataOpen;
    out += EscapeVORXCdata(value);
    out += kCdataClose;
  } else {
    out += EscapeVORXText(value);
  }
  out += "</";
  out += name;
  out += ">\r\n";
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  // A needle longer than what remains after `from` cannot match. This test also keeps `last` from
  // wrapping below zero.
  if (from >= text.size() || text.size() - from < needle.size()) return std::string_view::npos;
  const char first = LowerAscii(needle.front());
  const std::size_t last = text.size() - needle.size();  // the last place the needle fits
  const std::string_view rest = needle.substr(1);
  if (first < 'a' || first > 'z') {
    // A needle that starts with anything but a letter (every tag does):
    // the library's byte search finds the candidates.
    const char *base = text.data();
    for (std::size_t i = from; i <= last; ++i) {
      // memchr looks only up to `last`, so any hit leaves room for the whole needle. A non-letter
      // has one case, so an exact byte search is enough.
      const void *hit = std::memchr(base + i, first, last - i + 1);
      if (hit == nullptr) return std::string_view::npos;
      // On a mismatch, the loop's ++i resumes the search just past this hit.
      i = static_cast<std::size_t>(static_cast<const char *>(hit) - base);
      if (EqualsNoCaseAscii(text.substr(i + 1, rest.size()), rest)) return i;
    }
    return std::string_view::npos;
  }
  for (std::size_t i = from; i <= last; ++i) {
    if (LowerAscii(text[i]) != first) continue;
    if (EqualsNoCaseAscii(text.substr(i + 1, rest.size()), rest)) return i;
  }
  return std::string_view::npos;
}

std::optional<std::string> FindVORXElement(std::string_view text, std::string_view name, bool inCdata,
                                           std::string_view attributeName, std::string_view attributeValue) {
  // The reader builds the same start text the writer produces. For a CDATA read, the opener joins
  // the start text and the closer joins the end text, so the result is the section's content,
  // still escaped.
  std::string start = StartTag(name, attributeName, attributeValue);
  std::string end = "</" + std::string(name) + ">";
  if (inCdata) {
    start += kCdataOpen;
    end = std::string(kCdataClose) + end;
  }
  const auto found = FindVORXElementView(text, start, end);
  if (!found) return std::nullopt;
  return std::string(*found);
}

std::optional<std::string_view> FindVORXElementView(std::string_view text, std::string_view startText,
                                                    std::string_view endText) {
  const std::size_t at = FindNoCase(text, startText);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + startText.size();
  // The end is searched from just past the start text, so the first end text closes the element.
  // An element nested inside one of the same name would therefore end it early, and a later
  // element of the same name is never seen.
  const std::size_t to = FindNoCase(text, endText, from);
  if (to == std::string_view::npos) return std::nullopt;
  // Leading and trailing blanks of a value are trimmed here and do not survive a round trip.
  return TrimVORXBlanks(text.substr(from, to - from));
}

std::string ReadVORXElement(std::string_view text, std::string_view name, bool inCdata,
                            std::string_view attributeName, std::string_view attributeValue) {
  return FindVORXElement(text, name, inCdata, attributeName, attributeValue).value_or(std::string());
}

bool HasVORXSignature(std::string_view text) {
  const std::string signature = ReadVORXElement(text, "Signature");
  // Manager is looked for only inside Signature; without Signature the text is empty and the check
  // fails.
  return EqualsNoCaseAscii(ReadVORXElement(signature, "Manager"), kVORXManagerName);
}

}  // namespace skimbolt
