// The hybrid-text-file writer: padding, cutting, encoding, quoting, the
// built-in templates and the user templates of the settings hive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionKeys.h"
#include "config/Options.h"
#include "export/HTFTemplate.h"
#include "export/HTFWriter.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

std::string Record(const THTFTemplate &layout, std::vector<std::string> values, std::vector<std::int32_t> widths = {},
                   std::size_t fieldCount = 99) {
  THTFWriter writer(layout);
  writer.WriteRecord(fieldCount, values, widths);
  return writer.Output();
}

THTFTemplate Padded(std::int32_t length, std::int32_t justify, std::string trim) {
  THTFTemplate layout;
  layout.FieldLength = length;
  layout.FieldJustify = justify;
  layout.FieldTrim = std::move(trim);
  return layout;
}

TEST(HTFWriter, PadsCutsAndJustifies) {
  struct Case {
    std::int32_t length, justify;
    const char *trim, *value, *expected;
  };
  const Case cases[] = {
      {5, 2, "*", "abcdefg", "cdefg"},  // right: the last characters stay
      {5, 2, "*", "ab", "***ab"},
      {5, 0, "*", "abcdefg", "abcde"},  // left: the first characters stay
      {6, 1, "*", "ab", "**ab**"},
      {5, 1, "*", "ab", "*ab**"},
      {4, 0, "#045#061", "a", "a-=-="},  // a two-character padding text overshoots
      {4, 0, "", "a", "a"},              // nothing to pad with: the field keeps its length
      {-1, 0, "*", "abc", "abc"},
      {3, 7, "*", "a", "a**"},           // unknown justification as left
  };
  for (const auto &c : cases)
    EXPECT_EQ(Record(Padded(c.length, c.justify, c.trim), {c.value}), c.expected) << c.value << " " << c.length;
  // Width 0: the column's width, or the value's own past the widths given.
  EXPECT_EQ(Record(Padded(0, 0, "."), {"a", "bb"}, {3}), "a..bb");
}

TEST(HTFWriter, BuiltInTemplatesWriteTheirLayout) {
  const auto layouts = BuiltInHTFTemplates();
  ASSERT_EQ(layouts.size(), kHTFBuiltInCount);
  EXPECT_EQ(Record(layouts[kHTFCommaSeparated], {"a", "b", "c"}), "a,b,c\r\n");
  EXPECT_EQ(Record(layouts[kHTFCommaSeparated], {"a", "b", "c"}, {}, 2), "a,b\r\n");
  EXPECT_EQ(Record(layouts[kHTFPrinter], {"ab", "c"}, {4, 2}), "ab   c \r\n");
  EXPECT_EQ(Record(layouts[kHTFBinary], {"ab", "c"}) + Record(layouts[kHTFBinary], {"d"}), "\tabc\td");
  THTFWriter html(layouts[kHTFHtmlTable]);
  html.BeginFile();
  html.WriteRecord(2, std::vector<std::string>{"x", "y"}, {});
  html.EndFile();
  EXPECT_EQ(html.Output(), "<meta charset=\"utf-8\">\r\n<table>\r\n\t<tr>\r\n\t\t<td>x</td>\r\n\t\t<td>y</td>\r\n\t</tr>\r\n</table>");
  for (const auto &layout : layouts) EXPECT_TRUE(layout.BuiltIn);
}

TEST(HTFWriter, HtmlFieldsNeverCarryMarkup) {
  const THTFTemplate html = BuiltInHTFTemplates()[kHTFHtmlTable];
  struct Case {
    const char *value, *expected;
  };
  const Case cases[] = {
      {"plain value", "plain value"},
      {"&eacute; & x", "&eacute; &amp; x"},  // the entity stays, the lone ampersand is encoded
      {"caf\xc3\xa9", "caf&eacute;"},
      {"\xe2\x82\xac \xd0\xb4", "\xe2\x82\xac \xd0\xb4"},  // characters past U+00FF stay as they are
      {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"&lt;b&gt;", "&lt;b&gt;"},  // entities that decode to markup are encoded again
  };
  for (const auto &c : cases)
    EXPECT_EQ(Record(html, {c.value}), "\t<tr>\r\n\t\t<td>" + std::string(c.expected) + "</td>\r\n\t</tr>\r\n") << c.value;
  EXPECT_EQ(HtmlLink("http://a.example/?q=\"><x>"),
            "<a href=\"http://a.example/?q=&quot;&gt;&lt;x&gt;\">http://a.example/?q=&quot;&gt;&lt;x&gt;</a>");
}

// Fields of a separated-values record, read as a spreadsheet reads them.
std::vector<std::string> ParseSeparated(const std::string &text, char separator) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      fields.emplace_back();
    } else if (c == '\r' && text.substr(i) == "\r\n") {
      break;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(HTFWriter, SeparatedValuesReadBackAsTheSameValues) {
  const std::vector<std::string> values = {"plain", "a,b;c", "say \"hi\"", "two\r\nlines", "", "end"};
  const auto layouts = BuiltInHTFTemplates();
  EXPECT_EQ(ParseSeparated(Record(layouts[kHTFCommaSeparated], values), ','), values);
  EXPECT_EQ(ParseSeparated(Record(layouts[kHTFSemicolonSeparated], values), ';'), values);
  // Ordinary values are written as they are.
  EXPECT_EQ(Record(layouts[kHTFSemicolonSeparated], {"a", "b"}), "a;b\r\n");
}

// A crawled value never becomes a formula when the file is opened in a
// spreadsheet program: the separated-values templates write it behind an
// apostrophe; the other built-ins write it as it is.
TEST(HTFWriter, SeparatedValuesNeverStartAFormula) {
  struct Case {
    std::string value;
    std::string comma;  // as the comma template writes it, without the line end
  };
  const Case cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "\"'\r=1\""},        // quoted too: it holds a line break
      {"=a,b;c", "\"'=a,b;c\""},        // the apostrophe goes inside the quotes
      {"-1.", "'-1."},
      {"--5", "'--5"},
      {"-", "-"},                   // a lone sign and plain numbers stay as they are
      {"-12", "-12"},
      {"+3.5", "+3.5"},
      {"a=b", "a=b"},
      {"'=x", "'=x"},
      {"", ""},
      {" =1", " =1"},
  };
  const auto layouts = BuiltInHTFTemplates();
  for (const Case &c : cases) {
    EXPECT_EQ(Record(layouts[kHTFCommaSeparated], {c.value}), c.comma + "\r\n") << c.value;
    EXPECT_EQ(Record(layouts[kHTFSemicolonSeparated], {c.value}), c.comma + "\r\n") << c.value;
  }
  // Every field of a record is guarded, not only the first.
  EXPECT_EQ(Record(layouts[kHTFCommaSeparated], {"id", "=1", "@x"}), "id,'=1,'@x\r\n");
  EXPECT_EQ(Record(layouts[kHTFPrinter], {"=1"}, {3}), "=1 \r\n");
  EXPECT_EQ(Record(layouts[kHTFBinary], {"=1", "+2"}), "\t=1+2");
  EXPECT_EQ(Record(layouts[kHTFHtmlTable], {"=1"}), "\t<tr>\r\n\t\t<td>=1</td>\r\n\t</tr>\r\n");
}

TEST(HTFSpecList, ReadsUserTemplatesUntilTheFirstMissingNumber) {
  const auto folder = std::filesystem::temp_directory_path() / ("skimbolt-htf-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  {
    TSettingsHive hive(folder.string());
    auto add = [&hive](const char *name, const char *title, bool integers) {
      THiveNode *key = hive.CreateKey(std::string(kHybridTextFileKey) + "\\" + name);
      if (title) key->WriteString("HTFName", title);
      key->WriteString("FieldSeparator", "#124");
      key->WriteString("RecordEnd", "#010");
      key->WriteInteger("FieldJustify", 0);
      key->WriteInteger("FieldLength", -1);
      if (integers) key->WriteInteger("Encode", 0);
    };
    add("filter-00", "Pipes", true);
    add("filter-01", nullptr, true);        // no name: left out
    add("filter-02", "No encode", false);   // an integer missing: left out
    add("filter-03", "Third", true);
    hive.CreateKey(std::string(kHybridTextFileKey) + "\\filter-03")->WriteInteger("FieldFormulaGuard", 1);
    add("filter-05", "After a gap", true);  // never read
    ASSERT_TRUE(hive.Save().Ok());

    // Through the options store's loading, as at start-up.
    THTFTemplateList templates;
    TOptions options;
    TOptionsSource source;
    source.HiveFolder = folder.string();
    source.LoadSteps = {&templates};
    TRuleLists lists;
    source.Lists = &lists;
    options.Load(source);
    ASSERT_EQ(templates.Count(), kHTFBuiltInCount + 2);
    EXPECT_EQ(templates.DisplayName(kHTFBuiltInCount), "Pipes");
    EXPECT_EQ(templates.DisplayName(kHTFBuiltInCount + 1), "Third");
    EXPECT_EQ(Record(*templates.Layout(kHTFBuiltInCount), {"a", "b"}), "a|b\n");
    // A user template guards against formulas only when it asks for it.
    EXPECT_EQ(Record(*templates.Layout(kHTFBuiltInCount), {"=1", "b"}), "=1|b\n");
    EXPECT_EQ(Record(*templates.Layout(kHTFBuiltInCount + 1), {"=1", "b"}), "'=1|b\n");
    EXPECT_EQ(templates.Layout(99), nullptr);
    EXPECT_EQ(templates.DisplayName(99), "");
    SetCurrentLanguage(kFrench);
    EXPECT_NE(templates.DisplayName(kHTFPrinter).find("Fichier imprimante"), std::string::npos);
    SetCurrentLanguage(kEnglish);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace skimbolt
