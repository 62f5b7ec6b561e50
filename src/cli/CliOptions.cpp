/*
 * Parses the skimbolt-cli arguments left to right into a TCliParseResult. IsFlag recognises a flag
 * on its own or, for flags that take a value, with "=value" attached, so "--setx" is not taken for
 * "--set". FlagValue then takes the value from after the '=' or from the next argument, moving the
 * loop index past it. The first bad argument stops the parse, with its message id and arguments in
 * Error.
 */
#include "CliOptions.h"

namespace skimbolt::cli {
namespace {

// "--flag=value" or "--flag value": the value, taking the next argument when
// needed; nothing when it is missing.
std::optional<std::string> FlagValue(std::string_view flag, const std::string &argument,
                                     const std::vector<std::string> &arguments, std::size_t &index) {
  // This holds only after IsFlag has matched "flag=": a longer argument has its '=' at
  // flag.size(), so "--set=a=b" yields "a=b".
  if (argument.size() > flag.size()) return argument.substr(flag.size() + 1);
  if (index + 1 >= arguments.size()) return std::nullopt;
  return arguments[++index];
}

bool IsFlag(std::string_view argument, std::string_view flag, bool takesValue) {
  if (argument == flag) return true;
  return takesValue && argument.size() > flag.size() && argument.starts_with(flag) && argument[flag.size()] == '=';
}

}  // namespace

TCliParseResult ParseCommandLine(const std::vector<std::string> &arguments) {
  TCliParseResult result;
  TCliCommand &command = result.Command;
  const auto fail = [&result](int id, std::vector<std::string> args) {
    result.Error = TCliParseError{id, std::move(args)};
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    if (IsFlag(argument, "--help", false) || IsFlag(argument, "-h", false)) {
      command.Help = true;
    } else if (IsFlag(argument, "--print-options", false)) {
      command.PrintOptions = true;
    } else if (IsFlag(argument, "--config", true)) {
      auto value = FlagValue("--config", argument, arguments, i);
      if (!value || value->empty()) return fail(kCliMsgMissingValue, {"--config"});
      command.ConfigFolder = std::move(*value);
    } else if (IsFlag(argument, "--set", true)) {
      auto value = FlagValue("--set", argument, arguments, i);
      if (!value) return fail(kCliMsgMissingValue, {"--set"});
      const std::size_t equals = value->find('=');
      // Splits at the first '=', so "a=b=c" sets key "a" to "b=c". An empty value is kept, but an
      // empty key is refused.
      if (equals == std::string::npos || equals == 0) return fail(kCliMsgBadAssignment, {*value});
      command.Assignments.push_back({value->substr(0, equals), value->substr(equals + 1)});
    } else {
      return fail(kCliMsgUnknownArgument, {argument});
    }
  }
  return result;
}

}  // namespace skimbolt::cli
