/*
 * Parses the embedded rule data and plain-list texts. ContentLines splits a text into numbered
 * content lines, and Decode checks that each value is UTF-8. ParseRuleData runs a small state
 * machine over the lines. A list header opens a section, and an "@" line sets a default that holds
 * for the rest of the file. An RE line opens a rule, later column lines fill it, and closeRule
 * completes each rule from the defaults, throwing when a column has neither a value nor a default.
 */
#include "analysis/rules/RuleDataFile.h"

#include <array>

#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

struct TLine {
  std::string_view text;
  std::size_t number;
};

// Splits into lines (LF or CRLF), dropping comment and empty lines.
std::vector<TLine> ContentLines(std::string_view text) {
  std::vector<TLine> out;
  // Every physical line is counted, skipped ones too, so the number is the 1-based line an editor
  // shows.
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read. A text ending in a newline yields no empty line
    // after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the first byte is tested and leading blanks are kept, so " # x" is content.
    if (line.empty() || line.front() == '#') continue;
    out.push_back({line, number});
  }
  return out;
}

// The files are UTF-8, as the texts in memory: a value is taken as it is.
std::string Decode(std::string_view value, std::size_t line) {
  if (!IsValidUtf8(value)) throw ERuleData("malformed UTF-8", line);
  return std::string(value);
}

bool IsListName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

ERuleData::ERuleData(const std::string &message, std::size_t line)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

std::vector<TRuleDataSection> ParseRuleData(std::string_view text) {
  std::vector<TRuleDataSection> sections;
  std::array<std::string, TManagedRegEx::kColumnCount> defaults;
  std::array<bool, TManagedRegEx::kColumnCount> hasDefault{};
  // Columns set by the rule being read (the last of the current section).
  std::array<bool, TManagedRegEx::kColumnCount> setInRule{};
  bool ruleOpen = false;
  std::size_t ruleLine = 0;

  // Fills unset columns of the open rule from the defaults; every column must end up set.
  auto closeRule = [&]() {
    if (!ruleOpen) return;
    TRuleRow &rule = sections.back().Rows.back();
    for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c) {
      if (setInRule[c]) continue;
      if (!hasDefault[c])
        throw ERuleData("rule has no " + std::string(TManagedRegEx::kColumnCodes[c]), ruleLine);
      rule[c] = defaults[c];
    }
    ruleOpen = false;
  };

  for (const TLine &line : ContentLines(text)) {
    const std::string_view l = line.text;
    if (l.front() == '[') {
      // A lone "[" fails on its last byte before the substr is taken. "[]" gives an empty name,
      // which IsListName refuses.
      if (l.back() != ']' || !IsListName(l.substr(1, l.size() - 2)))
        throw ERuleData("malformed list header", line.number);
      closeRule();
      const std::string name(l.substr(1, l.size() - 2));
      for (const TRuleDataSection &s : sections)
        if (s.List == name) throw ERuleData("list " + name + " named twice", line.number);
      sections.push_back({name, {}});
      continue;
    }
    const bool isDefault = l.front() == '@';
    const std::string_view body = isDefault ? l.substr(1) : l;
    // Only the first tab splits the line: "NAE", a tab, then "A", a tab and "B" gives the value
    // "A", tab, "B".
    const std::size_t tab = body.find('\t');
    if (tab == std::string_view::npos) throw ERuleData("missing tab after column code", line.number);
    const int column = TManagedRegEx::ColumnIndex(body.substr(0, tab));
    if (column < 0) throw ERuleData("unknown column code", line.number);
    const auto c = static_cast<std::size_t>(column);
    std::string value = Decode(body.substr(tab + 1), line.number);

    if (isDefault) {
      // Closing first fills the open rule with the defaults as they stood, so a default line
      // applies only to later rules. A column line after it, with no new RE line in between,
      // throws.
      if (ruleOpen) closeRule();
      defaults[c] = std::move(value);
      hasDefault[c] = true;
      continue;
    }
    if (sections.empty()) throw ERuleData("rule outside a list", line.number);
    if (c == 0) {
      closeRule();
      sections.back().Rows.emplace_back();
      setInRule.fill(false);
      ruleOpen = true;
      ruleLine = line.number;
    } else if (!ruleOpen) {
      throw ERuleData("column before the rule's RE line", line.number);
    } else if (setInRule[c]) {
      throw ERuleData("column set twice in one rule", line.number);
    }
    sections.back().Rows.back()[c] = std::move(value);
    setInRule[c] = true;
  }
  closeRule();
  return sections;
}

std::vector<std::string> ParsePlainListData(std::string_view text) {
  std::vector<std::string> out;
  // Nothing is trimmed or de-duplicated: each content line becomes one entry exactly as written.
  for (const TLine &line : ContentLines(text)) out.push_back(Decode(line.text, line.number));
  return out;
}

}  // namespace skimbolt
