/*
 * Runs the parsed command line. RunCli sets the message language, parses through the command
 * table, and then prints the help, reports a parse error with the command's usage line, or hands
 * over to the demo, the walk or RunSettings. RunSettings loads the options store and tells the
 * load notices. It then lays the proxy password and each --set over the loaded values in memory,
 * and prints every option when asked. The walk also uses TellLoadNotices, ApplyProxyPassword and
 * ApplyAssignment, so both commands apply settings in the same order.
 */
#include "CliRun.h"

#include <cstdlib>
#include <fstream>
#include <ostream>

#include "CommandTable.h"
#include "DemoCommand.h"
#include "WalkCommand.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/OptionAssignment.h"
#include "config/OptionEnvironment.h"
#include "config/OptionValueText.h"
#include "config/Options.h"
#include "config/OptionsLoadNotices.h"
#include "platform/SettingsHive.h"
#include "text/AnsiText.h"

namespace skimbolt::cli {
void TellLoadNotices(const TOptionsLoadResult &result, std::ostream &err) {
  // Both the load and the save of the settings hive are checked. A report whose problem maps to
  // text id 0 tells nothing; any other is wrapped in the generic notice with the file's path.
  for (const THiveReport *report : {&result.HiveLoad, &result.HiveSave}) {
    if (const int textId = HiveProblemTextId(report->Problem); textId != 0)
      err << CliText(msg::SetNotice, {CliText(textId, {report->Path})}) << '\n';
  }
  // Then each notice collected during the load, one line each.
  for (const std::string &notice : OptionsLoadNotices(result)) err << CliText(msg::SetNotice, {notice}) << '\n';
}

bool ApplyProxyPassword(TOptions &options, const TCliArguments &arguments, std::ostream &err) {
  // The environment variable is applied first, and only when non-empty, so a password file given
  // as well replaces it.
  if (const char *variable = std::getenv(kProxyPasswordVariable); variable != nullptr && *variable != '\0')
    options.SetParameter("ProxyPassword", std::string(variable));
  if (!arguments.ProxyPasswordFile) return true;
  std::ifstream file(*arguments.ProxyPasswordFile, std::ios::binary);
  std::string line;
  // Fails when the file cannot be opened or a read fails before end of file. An empty file reaches
  // end of file at once and so sets an empty password.
  if (!file || (!std::getline(file, line) && !file.eof())) {
    err << CliText(msg::CliProxyPasswordFile, {*arguments.ProxyPasswordFile}) << '\n';
    return false;
  }
  // The first line, without its line end (LF or CR LF).
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A first line "pw\r\n" is read by getline as "pw\r" and stored as "pw".
  options.SetParameter("ProxyPassword", line);
  return true;
}

// Applies one --set; false (with the message written) when it is refused.
bool ApplyAssignment(TOptions &options, const TCliAssignment &assignment, std::ostream &err) {
  // The outcome picks the message: the type errors show the Name from the result, and an unknown
  // option shows the key as typed.
  const TOptionAssignResult result = AssignOptionText(options, assignment.Key, assignment.Value);
  switch (result.Outcome) {
    case TOptionAssignOutcome::Set: return true;
    case TOptionAssignOutcome::UnknownOption: err << CliText(msg::CliUnknownOption, {assignment.Key}) << '\n'; break;
    case TOptionAssignOutcome::BadBoolean:
      err << CliText(msg::CliBadBoolean, {result.Name, assignment.Value}) << '\n';
      break;
    case TOptionAssignOutcome::BadInteger:
      err << CliText(msg::CliBadInteger, {result.Name, assignment.Value}) << '\n';
      break;
    // A refusal carries its own text, shown inside the generic notice.
    case TOptionAssignOutcome::Refused: err << CliText(msg::SetNotice, {result.Refusal}) << '\n'; break;
  }
  // Every outcome other than Set ends here, after its message was written.
  return false;
}

int RunSettings(const TCliArguments &arguments, std::ostream &out, std::ostream &err) {
  // With neither --print-options nor any --set there is nothing to do: exit code 2 before the
  // store is loaded.
  if (!arguments.PrintOptions && arguments.Assignments.empty()) {
    err << CliText(msg::CliNothingToDo) << '\n';
    return kExitUsage;
  }
  TOptions options;
  TOptionsSource source;
  source.HiveFolder = arguments.ConfigFolder.value_or(std::string());
  const TOptionsLoadResult loaded = options.Load(source);
  TellLoadNotices(loaded, err);

  // The password comes before the assignments, so a --set of ProxyPassword replaces it. The first
  // refused step ends the run with code 2, and later --set assignments are not applied.
  if (!ApplyProxyPassword(options, arguments, err)) return kExitUsage;
  for (const TCliAssignment &assignment : arguments.Assignments)
    if (!ApplyAssignment(options, assignment, err)) return kExitUsage;

  if (arguments.PrintOptions) {
    // Values read from the settings file are shown inert; the password masked.
    for (const auto &parameter : options.Parameters())
      out << parameter->Name << '=' << EscapeControlChars(ShownOptionValue(parameter->Name, parameter->Value)) << '\n';
  }
  // The printed options are flushed before the exit code goes back to the caller.
  out.flush();
  return kExitOk;
}

int RunCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
  // The locale's language is set before parsing, so parse errors and the help are localized even
  // without --lang; a valid --lang then replaces it.
  SetCurrentLanguage(LanguageFromEnvironment());
  const TCliParseResult parsed = ParseCliArguments(arguments);
  const TCliArguments &command = parsed.Arguments;
  if (command.Language != kLanguageFromSettings) SetCurrentLanguage(command.Language);
  // Help is checked before the error because the parser clears any error when --help was given.
  if (command.Help) {
    PrintHelp(out);
    return kExitOk;
  }
  const TCliCommandRow &row = CliCommandRow(command.Command);
  if (parsed.Error) {
    err << CliText(parsed.Error->MessageId, parsed.Error->Arguments) << '\n';
    // Rows whose ErrorUsageId is 0 (settings, help) add no usage line.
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
        // A walk needs at least one source, or one of --no-walk, --resume or --merge. Otherwise
        // only its usage line is printed, with code 2.
        err << CliText(row.ErrorUsageId) << '\n';
        return kExitUsage;
      }
      return RunWalk(command, out, err);
    // Settings, and any other command value, go to RunSettings.
    default: return RunSettings(command, out, err);
  }
}

}  // namespace skimbolt::cli
