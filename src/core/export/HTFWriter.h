#pragma once
// The hybrid-text-file writer: builds an export file's text in memory from a
// template, one record at a time. A writer lives for one export; any thread,
// one thread at a time.
//
// Each field of a record is padded or cut to its width (FieldLength), then
// encoded (Encode 1 and 2: HTML, with "<", ">" and double quotes written as
// entities too, so a crawled value never becomes markup), then guarded
// against formulas (FieldFormulaGuard) and quoted (FieldQuote) when the
// template asks for it, and written between FieldBegin and
// FieldEnd, with FieldSeparator between two fields. With FieldLength set and
// an empty FieldTrim, padding cannot grow a field: it keeps its length.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "export/HTFTemplate.h"

namespace skimbolt {

class THTFWriter {
 public:
  explicit THTFWriter(const THTFTemplate &layout);

  void BeginFile();
  // Writes min(fieldCount, values.size()) fields; `widths` gives the column
  // widths used when FieldLength is 0 (a field past its end takes its own length).
  // `markup`: fields already written as HTML by the caller (links), which
  // are not encoded again; empty when there are none.
  void WriteRecord(std::size_t fieldCount, std::span<const std::string> values,
                   std::span<const std::int32_t> widths, std::span<const bool> markup = {});
  void EndFile();

  const std::string &Output() const noexcept { return output_; }
  // The template's HTML-link mode: the exporter writes URLs as links.
  bool WritesLinks() const noexcept { return encode_ == static_cast<std::int32_t>(THTFEncode::HtmlLinks); }

 private:
  std::string output_;
  std::string fileBegin_, fileEnd_, recordBegin_, recordEnd_, fieldBegin_, fieldEnd_, fieldSeparator_, fieldTrim_;
  std::int32_t fieldJustify_;
  std::int32_t fieldLength_;
  std::int32_t encode_;
  bool fieldQuote_;
  bool fieldFormulaGuard_;
};

// True when a spreadsheet program would take `field` for a formula: it
// starts with "=", "+", "-", "@", a tab or a carriage return, and is not a
// lone sign or a plain number ("-", "-12", "+3.5").
bool ReadsAsFormula(std::string_view field);

// A value fully encoded for HTML text or a double-quoted attribute: existing
// entities decoded, then "&", "<", ">", the double quote and the characters
// 160..255 written as entities.
std::string EncodeHtmlValue(std::string_view text);

// An HTML link whose address and text are both `value`, encoded.
std::string HtmlLink(std::string_view value);

}  // namespace skimbolt
