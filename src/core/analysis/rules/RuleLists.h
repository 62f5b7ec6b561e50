#pragma once
// The program's seventeen rule lists with the MIME type list and the file
// extension list, held together in one object.
//
// The lists are created and changed only in the user-interface thread; walker
// threads read them without locking while every command that edits them is
// disabled. Members are never replaced, only edited in place, so references
// to a list or to one of its columns stay valid for the object's lifetime.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/rules/ManagedRegEx.h"

namespace skimbolt {

// Registry key under which a stored list lives.
enum class TRuleListBase {
  NotStored,         // never written to nor read from the registry
  CommonSettings,    // "\Common Settings" under the company key
  WalkingOptions,    // "\Walking Options" under the product key
  ScanningOptions,   // "\Scanning Options" under the product key
  DetectingOptions,  // "\Detecting Options" under the product key
};

class TRuleLists {
 public:
  static constexpr int kRuleListCount = 17;

  TRuleLists() = default;
  TRuleLists(const TRuleLists &) = delete;
  TRuleLists &operator=(const TRuleLists &) = delete;

  TManagedRegEx RedirectFinder;    // 1  scripted-links finder
  TManagedRegEx RedirectCleaner;   // 2  scripted-links cleaner (row i goes with finder row i)
  TManagedRegEx BlackList;         // 3
  TManagedRegEx WalkerExclusion;   // 4
  TManagedRegEx WalkerInclusion;   // 5
  TManagedRegEx ScannerExclusion;  // 6
  TManagedRegEx ScannerInclusion;  // 7
  TManagedRegEx Mail;              // 8  mail finder
  TManagedRegEx MailExclusion;     // 9
  TManagedRegEx MailInclusion;     // 10
  TManagedRegEx IMExclusion;       // 11
  TManagedRegEx IMInclusion;       // 12
  TManagedRegEx URLExclusion;      // 13
  TManagedRegEx URLInclusion;      // 14
  TManagedRegEx MailCleaner;       // 15
  TManagedRegEx DotFinder;         // 16
  TManagedRegEx AtFinder;          // 17 arobase finder

  std::vector<std::string> MimeTypes;   // accepted media types (prefixes)
  std::vector<std::string> Extensions;  // refused document extensions

  // List by number 1..17. Throws std::out_of_range for any other number.
  TManagedRegEx &List(int number);
  const TManagedRegEx &List(int number) const;

  // Empties the seventeen lists and the two plain lists, keeping the objects.
  void Clear();
};

// What the program knows about one of the seventeen lists.
struct TRuleListInfo {
  int Number;                        // 1..17, the order in which defaults are built
  std::string_view Member;           // member name in TRuleLists
  TManagedRegEx TRuleLists::*List;   // the member itself
  std::string_view Action;           // main-window action that opens the rule manager on it
  int CaptionId;                     // catalog id of the action's caption
  TRuleListBase Base;                // registry key the sub-key is relative to
  std::string_view SubKey;           // registry sub-key; empty when not stored

  bool Stored() const noexcept { return Base != TRuleListBase::NotStored; }
};

// The seventeen lists in number order (entry i describes list i + 1).
const std::array<TRuleListInfo, TRuleLists::kRuleListCount> &RuleListTable();
// Entry for list `number` 1..17. Throws std::out_of_range for any other number.
const TRuleListInfo &RuleListInfo(int number);

// Registry places of the two plain lists (relative to the scanning options key).
inline constexpr std::string_view kMimeTypesSubKey = "\\MimeTypes";
inline constexpr std::string_view kExtensionsSubKey = "\\Extensions";

}  // namespace skimbolt
