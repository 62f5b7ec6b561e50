#pragma once
// Reads the values of one attribute keyword ("href=", "src=", "url=") out of a
// tag text, the way the page analysis reads a tag's links:
// - the keyword is searched in the lower-cased tag, at every occurrence;
// - a value that begins with "/", a digit or a letter ends before the first
//   blank, double quote, apostrophe or ">";
// - any other first character is the delimiter: the value is what follows it,
//   up to its next occurrence;
// - a value without its end runs to the end of the text;
// - the value keeps the letter case of the tag as written;
// - a value longer than kMaxValueBytes is no link: it is skipped.
// Reading every value of a tag costs time linear in the tag's length (for a
// keyword of fixed length): the end of a value is found from a position kept
// per delimiter byte, never by a new search from the value's start.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skimbolt {

class TAttributeValueReader {
 public:
  static constexpr std::size_t kMaxValueBytes = 8192;

  // `text` must outlive the reader.
  TAttributeValueReader(std::string_view keyword, std::string_view text);
  // The same, the lower-cased tag kept in `scratch` (whose storage a caller
  // reading many tags reuses); `scratch` must outlive the reader and is not
  // touched by anyone else meanwhile.
  TAttributeValueReader(std::string_view keyword, std::string_view text, std::string &scratch);
  TAttributeValueReader(const TAttributeValueReader &) = delete;
  TAttributeValueReader &operator=(const TAttributeValueReader &) = delete;

  // The next value (possibly empty, when the keyword ends the text); false
  // when the keyword occurs no more.
  bool Next(std::string &value);
  // The same as a view into `text` (no copy).
  bool Next(std::string_view &value);

 private:
  std::string_view keyword_;
  std::string_view text_;
  // The first position at or after `from` of byte `c` in the lower-cased tag
  // (npos when none); `from` never decreases from call to call.
  std::size_t NextOf(unsigned char c, std::size_t from);

  std::string ownLower_;
  std::string_view lower_;  // the lower-cased tag, in ownLower_ or the caller's scratch
  std::size_t at_;
  std::array<std::size_t, 256> next_;  // per byte: last answer of NextOf
  std::array<bool, 256> known_{};
};

}  // namespace skimbolt
