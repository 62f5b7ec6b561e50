// The export template writer. The input gives a user template (its eight
// texts with "#nnn" escapes, justification, width, encoding, quoting) and a
// record of values; the writer must not fail on any of them. Two properties
// hold whatever the values: a separated-values template writes a record that
// reads back as the same values, and an HTML-encoding template lets no
// markup character of a value through.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/HTFTemplate.h"
#include "export/HTFWriter.h"

using namespace skimbolt;

namespace {

// Splits at NUL bytes.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\0', start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// One record of separated values ending with CR LF, quotes doubled inside
// quoted fields. Returns false on a malformed record.
bool ReadSeparatedRecord(std::string_view text, char separator, std::vector<std::string> &fields) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  text.remove_suffix(2);
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) return false;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != separator) {
        if (text[i] == '"' || text[i] == '\r' || text[i] == '\n') return false;
        field += text[i++];
      }
    }
    fields.push_back(std::move(field));
    if (i == text.size()) return true;
    if (text[i] != separator) return false;
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 4) return 0;
  THTFTemplate layout;
  layout.FieldJustify = data[0] % 4;
  layout.FieldLength = static_cast<std::int32_t>(data[1]) - 1;  // -1 (none), 0 (column width), 1..254
  layout.Encode = data[2] % 5;
  layout.FieldQuote = (data[3] & 1) != 0;
  layout.FieldFormulaGuard = (data[3] & 2) != 0;
  std::vector<std::string> parts = Split(std::string_view(reinterpret_cast<const char *>(data) + 4, size - 4));
  std::array<std::string *, 8> texts = {&layout.FileBegin,   &layout.FileEnd,  &layout.RecordBegin,
                                        &layout.RecordEnd,   &layout.FieldBegin, &layout.FieldEnd,
                                        &layout.FieldSeparator, &layout.FieldTrim};
  std::size_t next = 0;
  for (std::string *text : texts) {
    if (next < parts.size()) *text = parts[next++];
  }
  std::vector<std::string> values(parts.begin() + static_cast<std::ptrdiff_t>(next), parts.end());
  std::vector<std::int32_t> widths;
  for (const std::string &value : values) widths.push_back(static_cast<std::int32_t>(value.size() % 300));

  THTFWriter writer(layout);
  writer.BeginFile();
  writer.WriteRecord(values.size(), values, widths);
  writer.EndFile();

  if (values.empty()) return 0;
  for (const std::size_t index : {kHTFCommaSeparated, kHTFSemicolonSeparated}) {
    const THTFTemplate separated = BuiltInHTFTemplates()[index];
    THTFWriter csv(separated);
    csv.BeginFile();
    csv.WriteRecord(values.size(), values, {});
    csv.EndFile();
    std::vector<std::string> fields;
    if (!ReadSeparatedRecord(csv.Output(), separated.FieldSeparator.front(), fields)) __builtin_trap();
    // A value a spreadsheet would take for a formula comes back behind an
    // apostrophe; no field starts a formula.
    if (fields.size() != values.size()) __builtin_trap();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (ReadsAsFormula(fields[i])) __builtin_trap();
      if (fields[i] != (ReadsAsFormula(values[i]) ? "'" + values[i] : values[i])) __builtin_trap();
    }
  }

  THTFTemplate html;
  html.FieldLength = layout.FieldLength;
  html.FieldJustify = layout.FieldJustify;
  html.FieldTrim = layout.FieldTrim;
  html.Encode = static_cast<std::int32_t>(THTFEncode::Html);
  THTFWriter encoded(html);
  encoded.BeginFile();
  encoded.WriteRecord(values.size(), values, widths);
  encoded.EndFile();
  if (encoded.Output().find_first_of("<>\"") != std::string::npos) __builtin_trap();
  return 0;
}
