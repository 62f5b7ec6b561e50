#include "CliRun.h"
#include "WalkCommand.h"

#include <ostream>

#include "DemoCommand.h"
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

std::string CliText(int id, const std::vector<std::string> &arguments) {
  const std::string text = GetCatalogText(id);
  switch (arguments.size()) {
    case 0: return FormatCatalog(text, {});
    case 1: return FormatCatalog(text, {arguments[0]});
    default: return FormatCatalog(text, {arguments[0], arguments[1]});
  }
}

void PrintUsage(std::ostream &out) {
  out << CliText(kCliMsgUsage) << '\n'
      << CliText(kCliMsgUsageConfig, {TSettingsHive::DefaultFolder()}) << '\n'
      << CliText(kCliMsgUsagePrint) << '\n'
      << CliText(kCliMsgUsageSet) << '\n'
      << CliText(kCliMsgUsageHelp) << '\n'
      << CliText(kCliMsgUsageValues) << '\n';
  PrintWalkUsage(out);
  PrintDemoUsage(out);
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


int RunCommand(const TCliCommand &command, std::ostream &out, std::ostream &err) {
  if (command.Help) {
    PrintUsage(out);
    return kExitOk;
  }
  if (!command.HasAction()) {
    err << CliText(kCliMsgNothingToDo) << '\n';
    return kExitUsage;
  }
  TOptions options;
  TOptionsSource source;
  source.HiveFolder = command.ConfigFolder.value_or(std::string());
  const TOptionsLoadResult loaded = options.Load(source);
  TellHiveReport(loaded.HiveLoad, err);
  TellHiveReport(loaded.HiveSave, err);
  TellLoadNotices(loaded, err);

  for (const TCliAssignment &assignment : command.Assignments)
    if (!ApplyAssignment(options, assignment, err)) return kExitUsage;

  if (command.PrintOptions) {
    for (const auto &parameter : options.Parameters()) out << parameter->Name << '=' << OptionValueText(parameter->Value) << '\n';
  }
  out.flush();
  return kExitOk;
}

int RunCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
  SetCurrentLanguage(LanguageFromEnvironment());
  const TCliParseResult parsed = ParseCommandLine(arguments);
  if (parsed.Error) {
    err << CliText(parsed.Error->MessageId, parsed.Error->Arguments) << '\n';
    return kExitUsage;
  }
  return RunCommand(parsed.Command, out, err);
}

}  // namespace skimbolt::cli
