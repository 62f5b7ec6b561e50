#include "analysis/rules/RuleLists.h"

#include <stdexcept>

namespace skimbolt {
namespace {

using B = TRuleListBase;

// The walker and scanner lists sit under the sub-key of the opposite name:
// registries written by earlier runs hold them there.
const std::array<TRuleListInfo, TRuleLists::kRuleListCount> kTable = {{
    {1, "RedirectFinder", &TRuleLists::RedirectFinder, "RRedirectFinder", 3041, B::CommonSettings,
     "\\Walker\\Redirected FinderList"},
    {2, "RedirectCleaner", &TRuleLists::RedirectCleaner, "RRedirectCleaner", 3042,
     B::CommonSettings, "\\Walker\\Redirected CleanerList"},
    {3, "BlackList", &TRuleLists::BlackList, "RBlackList", 3040, B::CommonSettings,
     "\\Walker\\BlackList"},
    {4, "WalkerExclusion", &TRuleLists::WalkerExclusion, "RWalkerExclusion", 3034,
     B::WalkingOptions, "\\InclusionList"},
    {5, "WalkerInclusion", &TRuleLists::WalkerInclusion, "RWalkerinclusion", 3035,
     B::WalkingOptions, "\\ExclusionList"},
    {6, "ScannerExclusion", &TRuleLists::ScannerExclusion, "RScannerExclusion", 3036,
     B::ScanningOptions, "\\InclusionList"},
    {7, "ScannerInclusion", &TRuleLists::ScannerInclusion, "RScannerInclusion", 3037,
     B::ScanningOptions, "\\ExclusionList"},
    {8, "Mail", &TRuleLists::Mail, "RMail", 3043, B::NotStored, ""},
    {9, "MailExclusion", &TRuleLists::MailExclusion, "RMailExclusion", 3038, B::NotStored, ""},
    {10, "MailInclusion", &TRuleLists::MailInclusion, "RMailInclusion", 3039, B::NotStored, ""},
    {11, "IMExclusion", &TRuleLists::IMExclusion, "RIMExclusion", 3238, B::DetectingOptions,
     "\\IMExclusionList"},
    {12, "IMInclusion", &TRuleLists::IMInclusion, "RIMInclusion", 3239, B::DetectingOptions,
     "\\IMInclusionList"},
    {13, "URLExclusion", &TRuleLists::URLExclusion, "RURLExclusion", 3236, B::NotStored, ""},
    {14, "URLInclusion", &TRuleLists::URLInclusion, "RURLInclusion", 3237, B::NotStored, ""},
    {15, "MailCleaner", &TRuleLists::MailCleaner, "RMailCleaner", 3044, B::NotStored, ""},
    {16, "DotFinder", &TRuleLists::DotFinder, "RDotFinder", 3045, B::NotStored, ""},
    {17, "AtFinder", &TRuleLists::AtFinder, "RAtFinder", 3046, B::NotStored, ""},
}};

}  // namespace

const std::array<TRuleListInfo, TRuleLists::kRuleListCount> &RuleListTable() { return kTable; }

const TRuleListInfo &RuleListInfo(int number) {
  if (number < 1 || number > TRuleLists::kRuleListCount)
    throw std::out_of_range("no rule list " + std::to_string(number));
  return kTable[static_cast<std::size_t>(number - 1)];
}

TManagedRegEx &TRuleLists::List(int number) { return this->*RuleListInfo(number).List; }

const TManagedRegEx &TRuleLists::List(int number) const {
  return this->*RuleListInfo(number).List;
}

void TRuleLists::Clear() {
  for (const TRuleListInfo &info : kTable) (this->*info.List).Clear();
  MimeTypes.clear();
  Extensions.clear();
}

}  // namespace skimbolt
