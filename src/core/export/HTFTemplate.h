#pragma once
// Hybrid-text-file templates: the texts written around a file, its records
// and its fields, and how each field is padded, cut and encoded. Five are
// built in; more are read from the settings hive (see THTFTemplateList). The
// texts are held with "#nnn" escapes (a character by its three-digit code),
// decoded by the writer. Main thread; the list is built at start-up and then
// only read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/Options.h"

namespace skimbolt {

class TSettingsHive;

// Field justification.
enum class THTFJustify : std::int32_t { Left = 0, Centre = 1, Right = 2 };
// Field encoding.
enum class THTFEncode : std::int32_t { None = 0, Html = 1, HtmlLinks = 2, Binary = 3 };

// A template's field length: none (fields as they are), or each field padded or cut
// to its column's widest value; any other value is the width itself.
inline constexpr std::int32_t kNoFieldLength = -1;
inline constexpr std::int32_t kColumnFieldLength = 0;

class THTFTemplate {
 public:
  // Every text is UTF-8, the names (display texts) as the others.
  std::string NameEN;
  std::string NameFR;
  bool BuiltIn = false;
  std::string FileBegin;
  std::string FileEnd;
  std::string RecordBegin;
  std::string RecordEnd;
  std::string FieldBegin;
  std::string FieldEnd;
  std::string FieldSeparator;
  std::string FieldTrim;
  std::int32_t FieldJustify = 0;  // THTFJustify; any other value as Left
  std::int32_t FieldLength = kNoFieldLength;  // kNoFieldLength, kColumnFieldLength or that width
  std::int32_t Encode = 0;        // THTFEncode
  // A field holding the separator, a double quote, a carriage return or a
  // line feed is written between double quotes with its quotes doubled, so
  // that it reads back as the same value (the two separated-values templates;
  // a user template asks for it with the value "FieldQuote" 1).
  bool FieldQuote = false;
  // A field that a spreadsheet program would read as a formula (it starts
  // with "=", "+", "-", "@", a tab or a carriage return and is no lone sign
  // or plain number) gets a leading apostrophe, so that a crawled value is shown as
  // text and never runs (the two separated-values templates; a user template
  // asks for it with the value "FieldFormulaGuard" 1).
  bool FieldFormulaGuard = false;
};

// Indices of the built-in templates.
inline constexpr std::size_t kHTFCommaSeparated = 0;
inline constexpr std::size_t kHTFSemicolonSeparated = 1;
inline constexpr std::size_t kHTFHtmlTable = 2;
inline constexpr std::size_t kHTFPrinter = 3;
inline constexpr std::size_t kHTFBinary = 4;
inline constexpr std::size_t kHTFBuiltInCount = 5;

// The five built-in templates, in list order.
std::vector<THTFTemplate> BuiltInHTFTemplates();

class THTFTemplateList final : public IOptionsLoadStep {
 public:
  // The built-in templates only; LoadFromHive adds the user templates.
  THTFTemplateList();

  // The built-ins, then the user templates of the hive: sub-keys "filter-00"
  // to "filter-99" of the template key, read until the first missing number.
  // A template without name or without its three integers is left out.
  void LoadFromHive(const TSettingsHive &hive) override;

  std::size_t Count() const { return layouts_.size(); }
  // The template, or null when the index is out of range.
  const THTFTemplate *Layout(std::size_t index) const;
  // Its name in the current interface language; empty when out of range.
  std::string DisplayName(std::size_t index) const;
  // The extension its name recommends ("csv" for "... extension : *.csv"):
  // the letters and digits after the name's last "*.", in lower case; empty
  // when the name names none or out of range.
  std::string RecommendedExtension(std::size_t index) const;

 private:
  std::vector<THTFTemplate> layouts_;
};

}  // namespace skimbolt
