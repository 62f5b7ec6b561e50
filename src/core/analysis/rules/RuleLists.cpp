/*
 * Holds the fixed description of the seventeen lists and reaches each list through it. kTable
 * pairs each list number with its TRuleLists member pointer, action, caption id and registry
 * place; entries that are not stored carry an empty sub-key. RuleListInfo maps a number to its
 * entry, and List and Clear work through the member pointers. A new list therefore needs both a
 * member and a table row, placed in number order.
 */
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageIds.h"

#include <stdexcept>

namespace skimbolt {
namespace {

using B = TRuleListBase;

// The walker and scanner lists sit under the sub-key of the opposite name:
// registries written by earlier runs hold them there.
const std::array<TRuleListInfo, TRuleLists::kRuleListCount> kTable = {{
    {1, "RedirectFinder", &TRuleLists::RedirectFinder, "RRedirectFinder", msg::ScriptedLinksFinder, B::CommonSettings,
     "\\Walker\\Redirected FinderList"},
    {2, "RedirectCleaner", &TRuleLists::RedirectCleaner, "RRedirectCleaner", msg::ScriptedLinksCleaner,
     B::CommonSettings, "\\Walker\\Redirected CleanerList"},
    {3, "BlackList", &TRuleLists::BlackList, "RBlackList", msg::BlackList, B::CommonSettings, "\\Walker\\BlackList"},
    {4, "WalkerExclusion", &TRuleLists::WalkerExclusion, "RWalkerExclusion", msg::WalkExclusion, B::WalkingOptions,
     "\\InclusionList"},
    {5, "WalkerInclusion", &TRuleLists::WalkerInclusion, "RWalkerinclusion", msg::WalkInclusion, B::WalkingOptions,
     "\\ExclusionList"},
    {6, "ScannerExclusion", &TRuleLists::ScannerExclusion, "RScannerExclusion", msg::ScanExclusion, B::ScanningOptions,
     "\\InclusionList"},
    {7, "ScannerInclusion", &TRuleLists::ScannerInclusion, "RScannerInclusion", msg::ScanInclusion, B::ScanningOptions,
     "\\ExclusionList"},
    {8, "Mail", &TRuleLists::Mail, "RMail", msg::MailFinder, B::NotStored, ""},
    {9, "MailExclusion", &TRuleLists::MailExclusion, "RMailExclusion", msg::MailExclusion, B::NotStored, ""},
    {10, "MailInclusion", &TRuleLists::MailInclusion, "RMailInclusion", msg::MailInclusion, B::NotStored, ""},
    {11, "IMExclusion", &TRuleLists::IMExclusion, "RIMExclusion", msg::IMExclusion, B::DetectingOptions,
     "\\IMExclusionList"},
    {12, "IMInclusion", &TRuleLists::IMInclusion, "RIMInclusion", msg::IMInclusion, B::DetectingOptions,
     "\\IMInclusionList"},
    {13, "URLExclusion", &TRuleLists::URLExclusion, "RURLExclusion", msg::URLExclusion, B::NotStored, ""},
    {14, "URLInclusion", &TRuleLists::URLInclusion, "RURLInclusion", msg::URLInclusion, B::NotStored, ""},
    {15, "MailCleaner", &TRuleLists::MailCleaner, "RMailCleaner", msg::MailCleaner, B::NotStored, ""},
    {16, "DotFinder", &TRuleLists::DotFinder, "RDotFinder", msg::DotFinder, B::NotStored, ""},
    {17, "AtFinder", &TRuleLists::AtFinder, "RAtFinder", msg::SignFinder, B::NotStored, ""},
}};

}  // namespace

const std::array<TRuleListInfo, TRuleLists::kRuleListCount> &RuleListTable() { return kTable; }

const TRuleListInfo &RuleListInfo(int number) {
  // The number is checked before indexing. For 3 the entry is kTable[2], BlackList; 0 or 18 throws
  // instead of reading outside the array.
  if (number < 1 || number > TRuleLists::kRuleListCount)
    throw std::out_of_range("no rule list " + std::to_string(number));
  return kTable[static_cast<std::size_t>(number - 1)];
}

// This goes through RuleListInfo, so an out-of-range number throws std::out_of_range and no member
// pointer is dereferenced.
TManagedRegEx &TRuleLists::List(int number) { return this->*RuleListInfo(number).List; }

const TManagedRegEx &TRuleLists::List(int number) const {
  return this->*RuleListInfo(number).List;
}

void TRuleLists::Clear() {
  // Each member is emptied in place, never replaced, which keeps references to the lists and their
  // columns valid.
  for (const TRuleListInfo &info : kTable) (this->*info.List).Clear();
  MimeTypes.clear();
  Extensions.clear();
}

}  // namespace skimbolt
