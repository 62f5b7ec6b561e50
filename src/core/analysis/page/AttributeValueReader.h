#pragma once
// Reads the values of one attribute keyword ("href=", "src=", "url=") out of a
// tag text, the way the link intake reads them:
// - the keyword is searched in the lower-cased tag, at every occurrence;
// - a value that begins with "/", a digit or a letter ends before the first
//   blank, double quote, apostrophe or ">";
// - any other first character is the delimiter: the value is what follows it,
//   up to its next occurrence;
// - a value without its end runs to the end of the text;
// - the value keeps the letter case of the tag as written.

#include <cstddef>
#include <string>
#include <string_view>

namespace skimbolt {

class TAttributeValueReader {
 public:
  // `text` must outlive the reader.
  TAttributeValueReader(std::string_view keyword, std::string_view text);

  // The next value (possibly empty, when the keyword ends the text); false
  // when the keyword occurs no more.
  bool Next(std::string &value);

 private:
  std::string_view keyword_;
  std::string_view text_;
  std::string lower_;
  std::size_t at_;
};

}  // namespace skimbolt
