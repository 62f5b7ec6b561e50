/*
 * Fills a TRuleLists with the built-in rule data and holds the one program-wide instance.
 * BuildDefaultRuleLists first parses the three embedded files and checks every section against
 * RuleListTable. Only then does it clear the target and fill it. ProgramRuleLists builds its
 * instance on the first call, through the same function.
 */
#include "analysis/rules/DefaultRuleLists.h"

#include <stdexcept>
#include <string>

#include "analysis/rules/RuleDataFile.h"
#include "analysis/rules/RuleListRepair.h"
#include "platform/EmbeddedData.h"

namespace skimbolt {
namespace {

std::string_view DataFile(std::string_view path) {
  // Exists is asked first so that a missing file fails with its path in the message.
  if (!data::Exists(path)) throw std::runtime_error("missing data file " + std::string(path));
  return data::Find(path);
}

}  // namespace

void BuildDefaultRuleLists(TRuleLists &lists) {
  // Everything is read and checked before the lists are touched.
  const std::vector<TRuleDataSection> sections = ParseRuleData(DataFile("rules/builtin_rules.txt"));
  std::vector<std::string> mimeTypes = ParsePlainListData(DataFile("rules/mime_types.txt"));
  std::vector<std::string> extensions = ParsePlainListData(DataFile("rules/extensions.txt"));
  for (const TRuleDataSection &section : sections) {
    bool known = false;
    for (const TRuleListInfo &info : RuleListTable()) known = known || section.List == info.Member;
    // The fill loop below reads only sections whose name matches a table entry, so without this
    // check a misspelt section would be dropped silently.
    if (!known) throw std::runtime_error("built-in rules name an unknown list " + section.List);
  }

  lists.Clear();
  lists.MimeTypes = std::move(mimeTypes);
  lists.Extensions = std::move(extensions);
  for (const TRuleListInfo &info : RuleListTable()) {
    TManagedRegEx &list = lists.*info.List;
    for (const TRuleDataSection &section : sections)
      if (section.List == info.Member)
        for (const TRuleRow &row : section.Rows) list.AddRow(row);
    NormaliseRuleList(list);
  }
}

TRuleLists &ProgramRuleLists() {
  // If the build throws, the exception reaches the caller. As with any function-local static, the
  // next call then tries the initialisation again.
  static TRuleLists *const lists = [] {
    auto *created = new TRuleLists;  // lives until the program ends, never destroyed
    BuildDefaultRuleLists(*created);
    return created;
  }();
  return *lists;
}

void BuildDefaultRuleLists() { BuildDefaultRuleLists(ProgramRuleLists()); }

}  // namespace skimbolt
