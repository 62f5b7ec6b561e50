#pragma once
// The option values every demo run sets before the user's own --set values:
// the demo web is on loopback, so the walker need not pace itself or pass
// for a person, and the demo's feed pages are read.

#include <string_view>
#include <vector>

namespace skimbolt::demo {

struct TDemoSetting {
  std::string_view Key;
  std::string_view Value;  // as a --set value is written
};

inline std::vector<TDemoSetting> DemoSettings() {
  return {{"AgentSpeedFactor", "0"},
          {"AgentAdaptativeUse", "false"},
          {"AgentHumanBehaviour", "false"},
          {"AgentHandleXML", "true"}};
}

}  // namespace skimbolt::demo
