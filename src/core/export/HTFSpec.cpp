/*
 * Builds the five built-in THTFSpec entries and a list that appends user specs read from the
 * settings hive. DisplayName picks the French or English name by interface language. LoadFromHive
 * rebuilds from the built-ins on each call, so loading twice does not duplicate entries and the
 * built-ins keep the first five indices.
 */
#include "export/HTFSpec.h"

#include <cstdio>

#include "catalog/MessageCatalog.h"
#include "config/OptionKeys.h"
#include "platform/HiveNode.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

// Sets only the two names and the BuiltIn flag; each caller then sets the texts its format needs
// and leaves the rest at THTFSpec's defaults.
THTFSpec BuiltIn(std::string_view en, std::string_view fr) {
  THTFSpec spec;
  spec.NameEN = en;
  spec.NameFR = fr;
  spec.BuiltIn = true;
  return spec;
}

}  // namespace

std::vector<THTFSpec> BuiltInHTFSpecs() {
  std::vector<THTFSpec> specs;
  THTFSpec comma = BuiltIn("CSV file with \",\" separator - Recommended extension : *.csv",
                           "Fichier CSV avec séparateur \",\" - Extension recommandée : *.csv");
  comma.RecordEnd = "#013#010";
  comma.FieldSeparator = ",";
  comma.FieldQuote = true;
  specs.push_back(comma);

  THTFSpec semicolon = BuiltIn("CSV file with \";\" separator - Recommended extension : *.csv",
                               "Fichier CSV avec séparateur \";\" - Extension recommandée : *.csv");
  semicolon.RecordEnd = "#013#010";
  semicolon.FieldSeparator = ";";
  semicolon.FieldQuote = true;
  specs.push_back(semicolon);

  THTFSpec html = BuiltIn("HTML table - Recommended extension : *.html", "Tableau HTML - Extension recommandée : *.html");
  html.FileBegin = "<table>#013#010";
  html.FileEnd = "</table>";
  html.RecordBegin = "#009<tr>#013#010";
  html.RecordEnd = "#009</tr>#013#010";
  html.FieldBegin = "#009#009<td>";
  html.FieldEnd = "</td>#013#010";
  // Only the HTML table sets HtmlLinks encoding; the other built-ins keep the default Encode.
  html.Encode = static_cast<std::int32_t>(THTFEncode::HtmlLinks);
  specs.push_back(html);

  THTFSpec printer = BuiltIn("ASCII printer file - Recommended extension : *.prn",
                             "Fichier imprimante ASCII - Extension recommandée : *.prn");
  printer.RecordEnd = "#013#010";
  printer.FieldSeparator = "#032";
  printer.FieldTrim = "#032";
  printer.FieldLength = 0;
  specs.push_back(printer);

  THTFSpec binary = BuiltIn("Binary file - Recommended extension : *.bin", "Fichier binaire - Extension recommandée : *.bin");
  binary.RecordBegin = "#009";
  binary.Encode = static_cast<std::int32_t>(THTFEncode::Binary);
  specs.push_back(binary);
  return specs;
}

THTFSpecList::THTFSpecList() : specs_(BuiltInHTFSpecs()) {}

void THTFSpecList::LoadFromHive(const TSettingsHive &hive) {
  specs_ = BuiltInHTFSpecs();
  const THiveNode *root = hive.FindKey(kHybridTextFileKey);
  if (root == nullptr) return;
  // Sub-keys are tried in order from "filter-00" to "filter-99"; the first absent number ends the
  // loop, so a gap hides every later key.
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "filter-%02d", i);
    const THiveNode *key = root->FindSubKey(name);
    if (key == nullptr) break;
    const auto justify = key->ReadInteger("FieldJustify");
    const auto length = key->ReadInteger("FieldLength");
    const auto encode = key->ReadInteger("Encode");
    const std::string title = key->ReadString("HTFName").value_or(std::string());
    // An entry missing any of the three integers, or with an empty title, is skipped but does not
    // stop the loop, unlike a missing key.
    if (!justify || !length || !encode || title.empty()) continue;
    THTFSpec spec;
    spec.NameEN = spec.NameFR = title;
    // Each text defaults to empty when its value is absent.
    auto text = [key](std::string_view value) { return key->ReadString(value).value_or(std::string()); };
    spec.FileBegin = text("FileBegin");
    spec.FileEnd = text("FileEnd");
    spec.RecordBegin = text("RecordBegin");
    spec.RecordEnd = text("RecordEnd");
    spec.FieldBegin = text("FieldBegin");
    spec.FieldEnd = text("FieldEnd");
    spec.FieldSeparator = text("FieldSeparator");
    spec.FieldTrim = text("FieldTrim");
    spec.FieldJustify = *justify;
    spec.FieldLength = *length;
    spec.Encode = *encode;
    // FieldQuote is optional: absent or 0 means off, any other integer means on.
    spec.FieldQuote = key->ReadInteger("FieldQuote").value_or(0) != 0;
    specs_.push_back(std::move(spec));
  }
}

// Returns null for an index at or past Count; DisplayName turns that into an empty string.
const THTFSpec *THTFSpecList::Spec(std::size_t index) const { return index < specs_.size() ? &specs_[index] : nullptr; }

std::string THTFSpecList::DisplayName(std::size_t index) const {
  const THTFSpec *spec = Spec(index);
  if (spec == nullptr) return {};
  // Any language other than kFrench uses the English name.
  return CurrentLanguage() == kFrench ? spec->NameFR : spec->NameEN;
}

}  // namespace skimbolt
