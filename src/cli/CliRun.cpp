#include "CliRun.h"

#include <ostream>

#include "CommandTable.h"
#include "DemoCommand.h"
#include "WalkCommand.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionEnvironment.h"
#include "config/OptionValueText.h"
#include "config/Options.h"
#include "config/OptionsLoadNotices.h"
#include "platform/SettingsHive.h"

namespace skimbolt::cli {
namespace {

void TellHiveReport(const THiveReport &report, std::ostream &err) {
  if (report.MessageId == 0) return;
  err << CliText(kCliMsgNotice, {CliText(report.MessageId, {report.Path})}) << '\n';
}

}  // namespace

void TellLoadNotices(const TOptionsLoadResult &result, std::ostream &err) {
  for (const std::string &notice : OptionsLoadNotices(result)) err << CliText(kCliMsgNotice, {notice}) << '\n';
}

// Applies one --set; false (with the message written) when it is refused.
bool ApplyAssignment(TOptions &options, const TCliAssignment &assignment, std::ostream &err) {
  TOptionParameter *parameter = options.FindParameter(assignment.Key);
  if (parameter == nullptr) {
    err << CliText(kCliMsgUnknownOption, {assignment.Key}) << '\n';
    return false;
  }
  auto value = ParseOptionValue(parameter->Kind(), assignment.Value);
  if (!value) {
    const int id = parameter->Kind() == TOptionKind::Boolean ? kCliMsgBadBoolean : kCliMsgBadInteger;
    err << CliText(id, {parameter->Name, assignment.Value}) << '\n';
    return false;
  }
  if (const auto refusal = OptionValueRefusal(parameter->Name, *value)) {
    err << CliText(kCliMsgNotice, {*refusal}) << '\n';
    return false;
  }
  options.SetParameter(parameter->Name, std::move(*value));
  return true;
}

int RunSettings(const TCliArguments &arguments, std::ostream &out, std::ostream &err) {
  if (!arguments.PrintOptions && arguments.Assignments.empty()) {
    err << CliText(kCliMsgNothingToDo) << '\n';
    return kExitUsage;
  }
  TOptions options;
  TOptionsSource source;
  source.HiveFolder = arguments.ConfigFolder.value_or(std::string());
  const TOptionsLoadResult loaded = options.Load(source);
  TellHiveReport(loaded.HiveLoad, err);
  TellHiveReport(loaded.HiveSave, err);
  TellLoadNotices(loaded, err);

  for (const TCliAssignment &assignment : arguments.Assignments)
    if (!ApplyAssignment(options, assignment, err)) return kExitUsage;

  if (arguments.PrintOptions) {
    for (const auto &parameter : options.Parameters()) out << parameter->Name << '=' << OptionValueText(parameter->Value) << '\n';
  }
  out.flush();
  return kExitOk;
}

int RunCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
  SetCurrentLanguage(LanguageFromEnvironment());
  const TCliParseResult parsed = ParseCliArguments(arguments);
  const TCliArguments &command = parsed.Arguments;
  if (command.Language >= 0) SetCurrentLanguage(command.Language);
  if (command.Help) {
    PrintHelp(out);
    return kExitOk;
  }
  const TCliCommandRow &row = CliCommandRow(command.Command);
  if (parsed.Error) {
    err << CliText(parsed.Error->MessageId, parsed.Error->Arguments) << '\n';
    if (row.ErrorUsageId != 0) err << CliText(row.ErrorUsageId) << '\n';
    return kExitUsage;
  }
  switch (command.Command) {
    case TCliCommand::Demo: return RunDemo(command, out, err);
    case TCliCommand::Walk:
      // Sites come from URLs, session files or site lists; --no-walk may
      // save or export an empty session.
      if (command.Urls.empty() && command.Sessions.empty() && command.Imports.empty() && !command.NoWalk &&
          !command.Resume && command.Merges.empty()) {
        err << CliText(row.ErrorUsageId) << '\n';
        return kExitUsage;
      }
      return RunWalk(command, out, err);
    default: return RunSettings(command, out, err);
  }
}

}  // namespace skimbolt::cli
