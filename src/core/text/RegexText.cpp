/*
 * Runs a pattern over a text and gathers, for each hit, every non-empty match from 0 up to the
 * group count. KeepUncontained then drops repeats and any item found inside one kept earlier, so
 * the order of hits decides which items survive.
 */
#include "text/RegexText.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include "platform/RegExpr.h"

namespace skimbolt {

namespace {

// Appends each raw item unless it occurs inside an item already kept. The
// kept items are also laid end to end in one text, so that one search covers
// all of them; a hit that straddles two items does not count.
TStringList KeepUncontained(const TStringList &raw) {
  TStringList result;
  std::string joined;
  std::vector<std::size_t> ends;  // end offset of each kept item in `joined`
  std::unordered_set<std::string_view> seen;
  for (const auto &item : raw) {
    if (item.empty() || seen.count(item)) continue;
    bool contained = false;
    for (std::size_t p = joined.find(item); p != std::string::npos; p = joined.find(item, p + 1)) {
      // The first kept item ending after p is the one that p falls in. With "abc" and "de" kept
      // (ends 3 and 5), "cd" at 2 lies in "abc" but ends at 4, past 3, so it straddles and is
      // kept, while "bc" is contained.
      const std::size_t owner = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), p) - ends.begin());
      if (p + item.size() <= ends[owner]) {
        contained = true;
        break;
      }
    }
    if (contained) continue;
    result.push_back(item);
    joined += item;
    ends.push_back(joined.size());
    seen.insert(item);
  }
  return result;
}

void AppendSubMatches(const TRegExpr &re, int groups, TStringList &raw) {
  // Empty matches are not added.
  for (int i = 0; i <= groups; ++i) {
    std::string item = re.Match(i);
    if (!item.empty()) raw.push_back(std::move(item));
  }
}

}  // namespace

TStringList FindAllMatches(std::string_view pattern, std::string_view text, std::int64_t budgetMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  TRegExpr re;
  re.SetModifier('g', false);
  re.SetExpression(pattern);
  const int groups = re.SubExprCount();
  TStringList raw;
  for (bool found = re.Exec(text); found; found = re.ExecNext()) {
    AppendSubMatches(re, groups, raw);
    // The clock is checked only between hits, so the first hit's matches are always kept and one
    // long Exec is not cut short. A budget of zero or less stops after the first hit.
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  return KeepUncontained(raw);
}

TStringList CollectMatches(std::string_view pattern, std::string_view text) {
  TRegExpr re(pattern);
  const int groups = re.SubExprCount();
  TStringList raw;
  for (bool found = re.Exec(text); found; found = re.ExecNext()) AppendSubMatches(re, groups, raw);
  return KeepUncontained(raw);
}

std::string FirstMatch(std::string_view pattern, std::string_view text) {
  TRegExpr re(pattern);
  const int groups = re.SubExprCount();
  for (bool found = re.Exec(text); found; found = re.ExecNext())
    for (int i = 0; i <= groups; ++i)
      if (std::string item = re.Match(i); !item.empty()) return item;
  return std::string();
}

std::string ReplaceAllRegex(std::string_view pattern, std::string_view text, std::string_view replacement,
                            bool substitute) {
  TRegExpr re(pattern);
  return re.Replace(text, replacement, substitute);
}

std::string ReplaceNoCase(std::string_view search, std::string_view replacement, std::string_view text) {
  // The search is not escaped, so its metacharacters act as a pattern, and substitution is off for
  // the replacement.
  return ReplaceAllRegex("(?i)" + std::string(search), text, replacement, false);
}

}  // namespace skimbolt
