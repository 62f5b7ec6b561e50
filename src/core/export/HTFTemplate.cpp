/*
 * Builds the five built-in templates and the THTFTemplateList that follows them with user
 * templates from the settings hive, converting each stored text to UTF-8 through StoredTextToUtf8.
 * LoadFromHive restarts from the built-ins on every call, so the built-ins keep indices 0 to 4
 * (kHTFCommaSeparated to kHTFBinary) and repeated loads add no duplicates. Layout, DisplayName and
 * RecommendedExtension read by index and answer null or empty past the end.
 */
#include "export/HTFTemplate.h"

#include <cstdio>

#include "catalog/MessageCatalog.h"
#include "config/OptionKeys.h"
#include "platform/AsciiText.h"
#include "platform/HiveNode.h"
#include "platform/SettingsHive.h"
#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

THTFTemplate BuiltIn(std::string_view en, std::string_view fr) {
  THTFTemplate layout;
  layout.NameEN = en;
  layout.NameFR = fr;
  layout.BuiltIn = true;
  return layout;
}

}  // namespace

std::vector<THTFTemplate> BuiltInHTFTemplates() {
  std::vector<THTFTemplate> layouts;
  THTFTemplate comma = BuiltIn("CSV file with \",\" separator - Recommended extension : *.csv",
                           "Fichier CSV avec séparateur \",\" - Extension recommandée : *.csv");
  comma.RecordEnd = "#013#010";
  comma.FieldSeparator = ",";
  comma.FieldQuote = true;
  // Both separated-values built-ins guard against formulas; the HTML, printer and binary ones
  // leave it off.
  comma.FieldFormulaGuard = true;
  layouts.push_back(comma);

  THTFTemplate semicolon = BuiltIn("CSV file with \";\" separator - Recommended extension : *.csv",
                               "Fichier CSV avec séparateur \";\" - Extension recommandée : *.csv");
  semicolon.RecordEnd = "#013#010";
  semicolon.FieldSeparator = ";";
  semicolon.FieldQuote = true;
  semicolon.FieldFormulaGuard = true;
  layouts.push_back(semicolon);

  THTFTemplate html = BuiltIn("HTML table - Recommended extension : *.html", "Tableau HTML - Extension recommandée : *.html");
  // The file declares its character set (exports are UTF-8), then the table.
  html.FileBegin = "<meta charset=\"utf-8\">#013#010<table>#013#010";
  html.FileEnd = "</table>";
  html.RecordBegin = "#009<tr>#013#010";
  html.RecordEnd = "#009</tr>#013#010";
  html.FieldBegin = "#009#009<td>";
  html.FieldEnd = "</td>#013#010";
  html.Encode = static_cast<std::int32_t>(THTFEncode::HtmlLinks);
  layouts.push_back(html);

  THTFTemplate printer = BuiltIn("ASCII printer file - Recommended extension : *.prn",
                             "Fichier imprimante ASCII - Extension recommandée : *.prn");
  printer.RecordEnd = "#013#010";
  printer.FieldSeparator = "#032";
  printer.FieldTrim = "#032";
  // kColumnFieldLength makes each printer field padded or cut to its column's width from the grid.
  printer.FieldLength = kColumnFieldLength;
  layouts.push_back(printer);

  THTFTemplate binary = BuiltIn("Binary file - Recommended extension : *.bin", "Fichier binaire - Extension recommandée : *.bin");
  binary.RecordBegin = "#009";
  binary.Encode = static_cast<std::int32_t>(THTFEncode::Binary);
  layouts.push_back(binary);
  return layouts;
}

THTFTemplateList::THTFTemplateList() : layouts_(BuiltInHTFTemplates()) {}

void THTFTemplateList::LoadFromHive(const TSettingsHive &hive) {
  layouts_ = BuiltInHTFTemplates();
  const THiveNode *root = hive.FindKey(kHybridTextFileKey);
  if (root == nullptr) return;
  // Starts from "filter-00"; if "filter-02" is absent the loop ends there, even when "filter-03"
  // exists.
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "filter-%02d", i);
    const THiveNode *key = root->FindSubKey(name);
    if (key == nullptr) break;
    const auto justify = key->ReadInteger("FieldJustify");
    const auto length = key->ReadInteger("FieldLength");
    const auto encode = key->ReadInteger("Encode");
    // A template saved by an older version is in its code page.
    const std::string title = StoredTextToUtf8(key->ReadString("HTFName").value_or(std::string()));
    // A present key with a bad entry is skipped, not a stop: the next number is still tried.
    if (!justify || !length || !encode || title.empty()) continue;
    THTFTemplate layout;
    layout.NameEN = layout.NameFR = title;
    // Every text goes through the same UTF-8 conversion as the name, and absent texts become
    // empty.
    auto text = [key](std::string_view value) { return StoredTextToUtf8(key->ReadString(value).value_or(std::string())); };
    layout.FileBegin = text("FileBegin");
    layout.FileEnd = text("FileEnd");
    layout.RecordBegin = text("RecordBegin");
    layout.RecordEnd = text("RecordEnd");
    layout.FieldBegin = text("FieldBegin");
    layout.FieldEnd = text("FieldEnd");
    layout.FieldSeparator = text("FieldSeparator");
    layout.FieldTrim = text("FieldTrim");
    layout.FieldJustify = *justify;
    layout.FieldLength = *length;
    layout.Encode = *encode;
    layout.FieldQuote = key->ReadInteger("FieldQuote").value_or(0) != 0;
    // Both flags are optional in the hive: absent or 0 means off, any other integer means on.
    layout.FieldFormulaGuard = key->ReadInteger("FieldFormulaGuard").value_or(0) != 0;
    layouts_.push_back(std::move(layout));
  }
}

// Returns null at or past Count; DisplayName and RecommendedExtension then return empty strings.
const THTFTemplate *THTFTemplateList::Layout(std::size_t index) const { return index < layouts_.size() ? &layouts_[index] : nullptr; }

std::string THTFTemplateList::DisplayName(std::size_t index) const {
  const THTFTemplate *layout = Layout(index);
  if (layout == nullptr) return {};
  // User templates carry one title in both fields, so they read the same in either language.
  return CurrentLanguage() == kFrench ? layout->NameFR : layout->NameEN;
}

std::string THTFTemplateList::RecommendedExtension(std::size_t index) const {
  const THTFTemplate *layout = Layout(index);
  if (layout == nullptr) return {};
  // Always reads the English name, so the extension does not depend on the interface language.
  const std::string &name = layout->NameEN;
  const std::size_t star = name.rfind("*.");
  if (star == std::string::npos) return {};
  std::string extension;
  // Stops at the first character that is not a letter or digit. For "... : *.Csv)" the loop
  // collects C, s, v and stops at ")", giving "csv"; a name ending in "*." gives an empty string.
  for (std::size_t i = star + 2; i < name.size(); ++i) {
    const char c = name[i];
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) break;
    extension += LowerAscii(c);
  }
  return extension;
}

}  // namespace skimbolt
