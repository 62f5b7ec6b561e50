/*
 * Maps a rule list's base to the hive key under which it is stored; NotStored, or any value
 * outside the enumerators, gives an empty view.
 */
#include "config/OptionKeys.h"

namespace skimbolt {

std::string_view RuleListBaseKey(TRuleListBase base) {
  switch (base) {
    case TRuleListBase::CommonSettings: return kCommonSettingsKey;
    case TRuleListBase::WalkingOptions: return kWalkingOptionsKey;
    case TRuleListBase::ScanningOptions: return kScanningOptionsKey;
    case TRuleListBase::DetectingOptions: return kDetectingOptionsKey;
    case TRuleListBase::NotStored: break;
  }
  return {};
}

}  // namespace skimbolt
