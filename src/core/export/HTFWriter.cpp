/*
 * Holds the HTML encoding and formula test used by THTFWriter, and the writer itself. The writer
 * decodes the template's "#nnn" texts once at construction and then appends to one output string.
 * BeginFile resets the output to the file header, each WriteRecord appends a record, and EndFile
 * appends the footer.
 */
#include "export/HTFWriter.h"

#include <algorithm>

#include "text/EntityDecoding.h"
#include "text/Padding.h"
#include "text/PlainText.h"

namespace skimbolt {

std::string EncodeHtmlValue(std::string_view text) {
  // EncodeHtml runs first, then the loop turns "<", ">" and the double quote into entities on its
  // result. The entities added here are not passed back through EncodeHtml, so their ampersands
  // are not encoded again.
  const std::string encoded = EncodeHtml(text);
  std::string out;
  out.reserve(encoded.size());
  for (const char c : encoded) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string HtmlLink(std::string_view value) {
  const std::string encoded = EncodeHtmlValue(value);
  return "<a href=\"" + encoded + "\">" + encoded + "</a>";
}

bool ReadsAsFormula(std::string_view field) {
  if (field.empty()) return false;
  const char first = field.front();
  if (first == '=' || first == '@' || first == '\t' || first == '\r') return true;
  if (first != '+' && first != '-') return false;
  // A lone sign (the sites' "-" for no page) and a signed number are no formula.
  const std::string_view rest = field.substr(1);
  if (rest.empty()) return false;
  const std::size_t point = rest.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Worked: "-12" has only digits after the sign, so false. "-1.2.3" splits at the first point
  // into "1" and "2.3"; the second part is not all digits, so true. "-.5" has an empty part before
  // the point, so true.
  if (point == std::string_view::npos) return !digits(rest);
  return !(digits(rest.substr(0, point)) && digits(rest.substr(point + 1)));
}

THTFWriter::THTFWriter(const THTFTemplate &layout)
    : fileBegin_(DecodeNumberEscapes(layout.FileBegin)),
      fileEnd_(DecodeNumberEscapes(layout.FileEnd)),
      recordBegin_(DecodeNumberEscapes(layout.RecordBegin)),
      recordEnd_(DecodeNumberEscapes(layout.RecordEnd)),
      fieldBegin_(DecodeNumberEscapes(layout.FieldBegin)),
      fieldEnd_(DecodeNumberEscapes(layout.FieldEnd)),
      fieldSeparator_(DecodeNumberEscapes(layout.FieldSeparator)),
      fieldTrim_(DecodeNumberEscapes(layout.FieldTrim)),
      fieldJustify_(layout.FieldJustify),
      fieldLength_(layout.FieldLength),
      encode_(layout.Encode),
      fieldQuote_(layout.FieldQuote),
      fieldFormulaGuard_(layout.FieldFormulaGuard) {}

// Assignment, not append: BeginFile discards anything written before.
void THTFWriter::BeginFile() { output_ = fileBegin_; }

void THTFWriter::EndFile() { output_ += fileEnd_; }

void THTFWriter::WriteRecord(std::size_t fieldCount, std::span<const std::string> values,
                             std::span<const std::int32_t> widths, std::span<const bool> markup) {
  output_ += recordBegin_;
  const std::size_t n = std::min(fieldCount, values.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::string field = values[i];
    if (fieldLength_ != kNoFieldLength) {
      int width = fieldLength_;
      // Column mode takes the column's width; a field past the end of `widths` uses its own length
      // as its width.
      if (fieldLength_ == kColumnFieldLength) width = i < widths.size() ? widths[i] : static_cast<int>(field.size());
      if (fieldJustify_ == static_cast<std::int32_t>(THTFJustify::Centre)) {
        field = PadCentre(width, fieldTrim_, field);
      } else if (fieldJustify_ == static_cast<std::int32_t>(THTFJustify::Right)) {
        field = PadLeft(width, fieldTrim_, field);
      } else {
        field = PadRight(width, fieldTrim_, field);
      }
    }
    const bool isMarkup = i < markup.size() && markup[i];
    // Caller-marked fields skip HTML encoding because they already hold links built by HtmlLink.
    if (!isMarkup && (encode_ == static_cast<std::int32_t>(THTFEncode::Html) ||
                      encode_ == static_cast<std::int32_t>(THTFEncode::HtmlLinks)))
      field = EncodeHtmlValue(field);
    // The guard runs before quoting, so with a comma separator the value =1,2 gets its apostrophe
    // first and is then quoted whole, apostrophe inside the quotes.
    if (fieldFormulaGuard_ && ReadsAsFormula(field)) field.insert(0, 1, '\'');
    if (fieldQuote_ && (field.find_first_of("\"\r\n") != std::string::npos ||
                        (!fieldSeparator_.empty() && field.find(fieldSeparator_) != std::string::npos))) {
      std::string quoted = "\"";
      for (const char c : field) {
        // Each double quote is doubled: a"b is written as a""b inside the surrounding quotes.
        if (c == '"') quoted += '"';
        quoted += c;
      }
      field = quoted + "\"";
    }
    output_ += fieldBegin_;
    output_ += field;
    output_ += fieldEnd_;
    // The separator goes only between fields, never after the last one.
    if (i + 1 < n) output_ += fieldSeparator_;
  }
  output_ += recordEnd_;
}

}  // namespace skimbolt
