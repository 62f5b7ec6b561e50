// One option set from its text (--set KEY=VALUE in both programs): the
// outcome names the fault, and a refused value leaves the option as it was.
#include <gtest/gtest.h>

#include <string>

#include "OptionsTestSupport.h"
#include "analysis/rules/RuleLists.h"
#include "config/OptionAssignment.h"
#include "config/Options.h"
#include "config/OptionValueText.h"

namespace skimbolt {
namespace {

TEST(OptionAssignment, OutcomesAndTheirEffect) {
  struct Case {
    const char *key;
    const char *text;
    TOptionAssignOutcome outcome;
    const char *name;  // the parameter's own spelling; "" when unknown
  };
  const Case cases[] = {
      {"ThreadsMax", "3", TOptionAssignOutcome::Set, "ThreadsMax"},
      {"proxyuse", "TRUE", TOptionAssignOutcome::Set, "ProxyUse"},
      {"AgentRetries", "3", TOptionAssignOutcome::UnknownOption, ""},
      {"ProxyUse", "yes", TOptionAssignOutcome::BadBoolean, "ProxyUse"},
      {"ProxyPort", "12x", TOptionAssignOutcome::BadInteger, "ProxyPort"},
      {"ProxyPort", "2147483648", TOptionAssignOutcome::BadInteger, "ProxyPort"},
      {"AgentRetry", "-1", TOptionAssignOutcome::Refused, "AgentRetry"},
      {"ThreadsMax", "0", TOptionAssignOutcome::Refused, "ThreadsMax"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    // Loaded as the programs load them (into a scratch folder), so every setting is there.
    testing::ScratchFolder folder;
    TRuleLists lists;
    TOptionsSource source;
    source.HiveFolder = folder.Path();
    source.Lists = &lists;
    source.Environment = testing::FixedMachine();
    TOptions options;
    options.Load(source);
    const TOptionParameter *parameter = options.FindParameter(c.key);
    const std::string before = parameter ? OptionValueText(parameter->Value) : std::string();
    const TOptionAssignResult result = AssignOptionText(options, c.key, c.text);
    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_EQ(result.Name, c.name);
    EXPECT_EQ(result.Refusal.empty(), c.outcome != TOptionAssignOutcome::Refused) << result.Refusal;
    if (parameter == nullptr) continue;
    const std::string after = OptionValueText(parameter->Value);
    if (c.outcome == TOptionAssignOutcome::Set)
      EXPECT_EQ(after, OptionValueText(*ParseOptionValue(parameter->Kind(), c.text)));
    else
      EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace skimbolt
