#pragma once
// The session document (".vorx" files and the clipboard text of copied
// sites): its element tables, the element writer and reader, the escaping of
// values and the error codes of the managers. Stateless; any thread.
//
// Layout: the declaration, then "<VORX>" holding the signature, the
// description (files only), the seventeen settings (files only, when saved
// with them) and the site list; every line is indented with spaces and ends
// with CR LF; one element per line.
//
// Values: booleans are "True" / "False", integers decimal. Texts are held by
// the program as UTF-8 and written as they are held, with "&", "<" and ">" as
// entities (inside CDATA a "]]>" is split over two sections), so the file is
// well-formed XML under its UTF-8 declaration. The reader takes files of
// older writers too: a document that is not valid UTF-8 was written in their
// code page and is read as Windows-1252, and an "&" that starts no entity is
// kept as it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "crawl/SiteWalkerCapabilities.h"

namespace skimbolt {

class TOptions;

// Result of the last operation of a manager.
enum class TVORXError : std::int32_t {
  None = 0,
  CannotCreate = 1,   // the file cannot be created for writing
  CannotWrite = 2,    // the document cannot be written, flushed or closed
  CannotOpen = 3,     // the file cannot be opened for reading
  NotASession = 4,    // no valid signature
  Repairable = 5,     // site options, a site block or the description could not be read
  Truncated = 6,      // the document ends before its site list and root are closed
  NotOnClipboard = 7, // the clipboard text is not a session document
};

// Version written in the signature.
inline constexpr std::string_view kVORXManagerName = "VORX Manager";
inline constexpr std::string_view kVORXVersion = "1.04";
inline constexpr std::string_view kVORXDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// The description block of a session file; only carried.
struct TSessionDescription {
  std::string Author = "-";
  std::string WebSite = "-";
  std::string Mail = "-";
  std::string CommentEN = "-";
  std::string CommentFR = "-";
  bool PopUp = false;
  bool operator==(const TSessionDescription &) const = default;
};

// Kinds of element values.
enum class TVORXValueKind { Boolean = 0, Integer = 1, String = 2 };

// One of the seventeen settings elements.
struct TVORXSettingElement {
  std::string_view Element;
  std::string_view Option;  // option key
  TVORXValueKind Kind;
};
inline constexpr std::size_t kVORXSettingCount = 17;
std::span<const TVORXSettingElement> VORXSettingElements();

// One of the thirty-five site-option elements.
struct TVORXSiteOptionElement {
  std::string_view Element;
  TVORXValueKind Kind;
  TCapabilityField::TMember Member;
  // Integers: the range the site dialog allows. A `MaxOption` not empty
  // names the option whose value is the upper bound.
  std::int32_t Min;
  std::int32_t Max;
  std::string_view MaxOption;
};
inline constexpr std::size_t kVORXSiteOptionCount = 35;
// How many of them are texts (kind String).
inline constexpr std::size_t kVORXSiteTextCount = 2;
std::span<const TVORXSiteOptionElement> VORXSiteOptionElements();
// The place of a text element among the text elements (0 for the first
// one of kind String in table order, and so on).
std::size_t VORXSiteTextSlot(std::size_t element);

// The range of an element's integers with the options as they are (MaxOption
// read from `options`): the lower bound, and an upper bound never below it.
struct TVORXRange {
  std::int32_t Min;
  std::int32_t Max;
};
TVORXRange SiteOptionRange(const TVORXSiteOptionElement &element, const TOptions &options);
// A value of an element clamped to its range.
std::int32_t ClampSiteOption(const TVORXSiteOptionElement &element, std::int32_t value, const TOptions &options);
// A setting's value brought into the range of its control in the options
// dialog (the adaptive factor to one of its steps of 20).
std::int32_t ClampSetting(const TVORXSettingElement &element, std::int32_t value);

// "True" / "False"; a reader accepts them in any letter case.
std::string_view VORXBoolText(bool value);
std::optional<bool> ParseVORXBool(std::string_view text);
// Decimal integer with an optional sign, within 32 bits; nothing else.
std::optional<std::int32_t> ParseVORXInteger(std::string_view text);

// A held (UTF-8) value as written in element text or in a CDATA section (a
// byte that is not UTF-8, which no held text should have, is written as the
// replacement character).
std::string EscapeVORXText(std::string_view value);
std::string EscapeVORXCdata(std::string_view value);
// The inverse operations on text taken from a document already read as UTF-8
// (see DecodeVORXDocument); character references give their UTF-8 form. A
// text without "&" (without "]]]]>" for CDATA) comes back as it is.
std::string UnescapeVORXText(std::string_view text);
std::string UnescapeVORXCdata(std::string_view text);

// The document's bytes as the program's text: a leading byte-order mark is
// dropped; valid UTF-8 (every file this program writes) is taken as it is,
// as a view of `bytes`; anything else was written by an older version in its
// code page and is read as Windows-1252 into `storage`, the view then being
// of `storage`. This is the one place where the reader converts characters
// (besides the numbered character references).
std::string_view DecodeVORXDocument(std::string_view bytes, std::string &storage);

// Element writer: one line, (2 + extraIndent) spaces, the start tag (with the
// attribute when `attributeName` is not empty), the escaped value (in a CDATA
// section when asked), the end tag, CR LF.
void WriteVORXElement(std::string &out, std::string_view name, std::string_view value, int extraIndent,
                      bool inCdata = false, std::string_view attributeName = {},
                      std::string_view attributeValue = {});
// A plain line: `indent` spaces, the text, CR LF.
void WriteVORXLine(std::string &out, int indent, std::string_view text);

// Element reader: the content of the first element `name` (with that
// attribute, when given) in `text`, names compared without regard to letter
// case, trimmed of characters 0..32 at both ends; raw (not unescaped). Empty
// when there is none.
std::string ReadVORXElement(std::string_view text, std::string_view name, bool inCdata = false,
                            std::string_view attributeName = {}, std::string_view attributeValue = {});
// As ReadVORXElement, but tells a missing element from an empty one.
std::optional<std::string> FindVORXElement(std::string_view text, std::string_view name, bool inCdata = false,
                                           std::string_view attributeName = {},
                                           std::string_view attributeValue = {});
// As FindVORXElement with the start and end texts given whole (see
// FindVORXElement): a view of `text`, nothing copied.
std::optional<std::string_view> FindVORXElementView(std::string_view text, std::string_view startText,
                                                    std::string_view endText);
// The characters 0..32 at both ends removed.
std::string_view TrimVORXBlanks(std::string_view text);

// The signature check: the Manager text of the Signature element is
// "VORX Manager", in any letter case.
bool HasVORXSignature(std::string_view text);

// Position of `needle` in `text` from `from`, ignoring ASCII case; npos when absent.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

}  // namespace skimbolt
