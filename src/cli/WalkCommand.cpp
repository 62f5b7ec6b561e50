#include "WalkCommand.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string_view>

#include "CheckedOutput.h"
#include "CliRun.h"
#include "DemoCommand.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionEnvironment.h"
#include "config/OptionValueText.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/LogSink.h"
#include "crawl/Program.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/SiteWalkerLauncher.h"
#include "export/ImLines.h"
#include "platform/HeadlessEventLoop.h"
#include "platform/ProcessInfo.h"
#include "platform/SettingsHive.h"

namespace skimbolt::cli {

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t gInterrupts = 0;

// Catalog text of the addresses left out because their site is known.
constexpr int kMsgSiteKnown = 8733;

// The first Ctrl-C stops the walk; the second leaves at once with the results
// gathered so far (written by the main thread at its next tick); a third one
// leaves without them.
extern "C" void OnInterrupt(int) {
  gInterrupts = gInterrupts + 1;
  if (gInterrupts >= 3) _exit(kExitInterrupted);
}

// Task-dialog texts mark line breaks with a backslash and "n".
std::string WithLineBreaks(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      result += '\n';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

bool TakeValue(const std::vector<std::string> &arguments, std::size_t &i, std::string_view flag, std::string &value,
               bool &matched) {
  const std::string &argument = arguments[i];
  matched = false;
  if (argument == flag) {
    matched = true;
    if (i + 1 >= arguments.size()) return false;
    value = arguments[++i];
    return true;
  }
  if (argument.size() > flag.size() && argument.compare(0, flag.size(), flag) == 0 && argument[flag.size()] == '=') {
    matched = true;
    value = argument.substr(flag.size() + 1);
    return true;
  }
  return true;
}

class TCliAlerts final : public ICrawlAlerts {
 public:
  explicit TCliAlerts(std::ostream &err) : err_(err) {}
  TAlertAnswer AskExecuteAlert(TExecuteAlert, const TAlertTexts &) override { return {kAlertContinue, false}; }
  void OpenOptionsFor(TExecuteAlert) override {}
  bool ConfirmStop(const TAlertTexts &) override { return true; }
  void ShowUrlError(const TAlertTexts &texts) override {
    err_ << CliText(kWalkMsgNotice, {WithLineBreaks(texts.Content)}) << '\n';
  }
  void ShowEndOfSession(const TAlertTexts &texts) override { endText = WithLineBreaks(texts.Content); }
  std::string endText;

 private:
  std::ostream &err_;
};

class TStreamLog final : public ILogSink {
 public:
  explicit TStreamLog(std::ostream &out) : out_(out) {}
  void AppendLogLine(std::string_view line) override { out_ << line << '\n'; }

 private:
  std::ostream &out_;
};

std::string ElapsedClock(std::chrono::milliseconds elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buffer;
}

std::string ProgressLine(const TSiteList &sites, const TImResults &ims, const TCrawlDriver &driver) {
  std::size_t walking = 0, queued = 0, done = 0;
  long long pages = 0;
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteItem &item = sites.Item(i);
    if (item.State == ssWalking || item.State == ssPaused) {
      ++walking;
    } else if (IsActiveState(item.State)) {
      ++queued;
    } else {
      ++done;
    }
    pages += item.PagesScanned;
  }
  return FormatCatalog(GetCatalogText(kWalkMsgProgress),
                       {walking, queued, done, pages, ims.Count(), ElapsedClock(driver.Elapsed())});
}

void WriteSiteRows(const TSiteList &sites, std::ostream &out) {
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteRow &row = sites.Row(i);
    out << row.Caption;
    for (const auto &sub : row.SubItems) out << '\t' << sub;
    out << '\n';
  }
}

}  // namespace

int RunWalk(const TWalkCommand &command, std::ostream &out, std::ostream &err) {
  TOptions options;
  TOptionsSource source;
  source.HiveFolder = command.ConfigFolder.value_or(std::string());
  const TOptionsLoadResult loaded = options.Load(source);
  for (const THiveReport *report : {&loaded.HiveLoad, &loaded.HiveSave}) {
    if (report->MessageId != 0) err << CliText(kCliMsgNotice, {CliText(report->MessageId, {report->Path})}) << '\n';
  }
  TellLoadNotices(loaded, err);
  for (const TCliAssignment &assignment : command.Assignments) {
    if (!ApplyAssignment(options, assignment, err)) return kExitUsage;
  }
  if (command.Language >= 0) {
    SetCurrentLanguage(command.Language);
  } else if (options.FindParameter("Language")) {
    SetCurrentLanguage(options.GetInt("Language"));
  }

  // The sites file is opened first: a file that cannot be written is bad usage.
  std::unique_ptr<std::ofstream> sitesFile;
  if (command.SitesFile && *command.SitesFile != "-") {
    sitesFile = std::make_unique<std::ofstream>(*command.SitesFile, std::ios::binary | std::ios::trunc);
    if (!*sitesFile) {
      err << CliText(kWalkMsgCannotWrite, {*command.SitesFile}) << '\n';
      return kExitUsage;
    }
  }
  std::unique_ptr<std::ofstream> imsFile;
  if (command.ImsFile && *command.ImsFile != "-") {
    imsFile = std::make_unique<std::ofstream>(*command.ImsFile, std::ios::binary | std::ios::trunc);
    if (!*imsFile) {
      err << CliText(kWalkMsgCannotWrite, {*command.ImsFile}) << '\n';
      return kExitUsage;
    }
  }

  // Threads that are not walkers (the demo web's server...) are not waited for.
  const int threadsBefore = ProcessThreadCount();
  THeadlessEventLoop loop;
  TImResults ims;
  TSiteList sites;
  TSessionStatistics statistics;
  TStreamLog log(out);
  TCliAlerts alerts(err);
  TProgram program;
  program.Options = &options;
  program.RuleLists = options.RuleLists();
  program.Extensions = options.ExtensionCatalogue();
  program.ImResults = &ims;
  program.Sites = &sites;
  program.Statistics = &statistics;
  program.Dispatcher = &loop;
  program.Log = command.Log ? &log : nullptr;
  TCrawlDriver driver(program, alerts);
  program.SiteAdder = &driver;
  driver.SetWalkerLauncher(MakeSiteWalkerLauncher(program));

  // --log shows every line: the walkers log at the detail level.
  if (command.Log) options.SetParameter("LoggingVerbose", std::int32_t{2});

  const auto capabilities = CreateCapabilities(options);
  // The session walks one start address per site: the others are told, not
  // dropped without a word.
  std::size_t knownSites = 0;
  std::string firstKnown;
  for (const std::string &url : command.Urls) {
    if (driver.AddSite(true, false, false, -1, 0, *capabilities, url)) continue;
    if (driver.LastRefusal() != TAddSiteRefusal::SiteKnown) continue;
    if (knownSites++ == 0) firstKnown = url;
  }
  if (knownSites > 0) {
    err << CliText(kCliMsgNotice, {FormatCatalog(GetCatalogText(kMsgSiteKnown), {knownSites, firstKnown})})
        << '\n';
  }
  if (sites.Count() == 0) {
    err << CliText(kWalkMsgNoSite) << '\n';
    return kExitUsage;
  }

  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  gInterrupts = 0;
  sigaction(SIGINT, &action, &previous);

  const bool terminal = isatty(STDERR_FILENO) == 1;
  auto lastPlain = std::chrono::steady_clock::now();
  bool stopAnnounced = false;
  // Every result is written and checked: a failed write is told with the
  // system's words and the run ends non-zero.
  const auto writeResults = [&]() -> bool {
    bool ok = true;
    if (command.ImsFile) {
      if (imsFile) {
        WriteImLines(ims, *imsFile);
        ok = FinishFile(*imsFile, *command.ImsFile, err) && ok;
      } else {
        WriteImLines(ims, out);
      }
    }
    out << alerts.endText << '\n';
    if (command.SitesFile) {
      if (sitesFile) {
        WriteSiteRows(sites, *sitesFile);
        ok = FinishFile(*sitesFile, *command.SitesFile, err) && ok;
      } else {
        WriteSiteRows(sites, out);
      }
    }
    ok = FinishOutput(out, std::string(), err) && ok;
    err.flush();
    return ok;
  };

  const auto watch = loop.StartTimer(100ms, [&] {
    if (gInterrupts >= 2) {
      // Second Ctrl-C: what was gathered is written, then the program leaves
      // without waiting for the walkers.
      if (terminal) err << '\n';
      writeResults();
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(kExitInterrupted);
    }
    if (gInterrupts > 0 && !stopAnnounced) {
      stopAnnounced = true;
      if (terminal) err << '\n';
      err << CliText(kWalkMsgStopping) << std::endl;
      if (driver.SessionRunning()) driver.StopExecute();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (terminal) {
      err << '\r' << ProgressLine(sites, ims, driver) << "\x1b[K" << std::flush;
    } else if (now - lastPlain >= 5s) {
      lastPlain = now;
      err << ProgressLine(sites, ims, driver) << std::endl;
    }
  });

  if (driver.ExecuteExecute()) {
    loop.RunUntil([&] { return driver.SessionFinished() && !driver.SessionStopping(); });
  }
  loop.StopTimer(watch);
  if (terminal) err << '\r' << ProgressLine(sites, ims, driver) << "\x1b[K\n";

  const bool written = writeResults();

  // Walkers free themselves once they have handed their site back; give
  // their threads a moment to end before the process tears down.
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (driver.AbandonedWalkers() == 0 && ProcessThreadCount() > threadsBefore && std::chrono::steady_clock::now() < deadline) {
    loop.RunUntil([] { return false; }, 20ms);
  }
  sigaction(SIGINT, &previous, nullptr);
  // Two Ctrl-C end the run as interrupted, even when the stop that the first
  // one asked for ended the walk before the second was seen.
  const int code = !written ? kExitOutputFailed : gInterrupts >= 2 ? kExitInterrupted : kExitOk;
  if (driver.AbandonedWalkers() > 0) {
    // Given-up threads may still be inside their fetch: leave without
    // tearing down what they might touch.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(code);
  }
  return code;
}

bool IsWalkCommandLine(const std::vector<std::string> &arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    if (argument == "--config" || argument == "--set") {
      ++i;
      continue;
    }
    if (argument == "--log" || argument == "--lang" || argument.rfind("--lang=", 0) == 0 || argument == "--sites" ||
        argument.rfind("--sites=", 0) == 0 || argument == "--demo" || argument == "--ims" ||
        argument.rfind("--ims=", 0) == 0) {
      return true;
    }
    if (!argument.empty() && argument[0] != '-') return true;
  }
  return false;
}

TWalkParseResult ParseWalkCommandLine(const std::vector<std::string> &arguments) {
  TWalkParseResult result;
  TWalkCommand &command = result.Command;
  bool onlyUrls = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    if (onlyUrls || argument.empty() || argument[0] != '-') {
      command.Urls.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyUrls = true;
      continue;
    }
    if (argument == "--log") {
      command.Log = true;
      continue;
    }
    if (argument == "--demo") {
      command.Demo = true;
      continue;
    }
    std::string value;
    bool matched = false;
    for (const std::string_view flag : {"--config", "--set", "--lang", "--sites", "--ims"}) {
      if (!TakeValue(arguments, i, flag, value, matched)) {
        result.Error = TCliParseError{kCliMsgMissingValue, {std::string(flag)}};
        return result;
      }
      if (!matched) continue;
      if (flag == "--config") {
        command.ConfigFolder = value;
      } else if (flag == "--sites") {
        command.SitesFile = value;
      } else if (flag == "--ims") {
        command.ImsFile = value;
      } else if (flag == "--lang") {
        if (value == "en") {
          command.Language = kEnglish;
        } else if (value == "fr") {
          command.Language = kFrench;
        } else {
          result.Error = TCliParseError{kWalkMsgBadLanguage, {value}};
          return result;
        }
      } else {
        const auto equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
          result.Error = TCliParseError{kCliMsgBadAssignment, {value}};
          return result;
        }
        command.Assignments.push_back({value.substr(0, equals), value.substr(equals + 1)});
      }
      break;
    }
    if (!matched) {
      result.Error = TCliParseError{kCliMsgUnknownArgument, {argument}};
      return result;
    }
  }
  return result;
}

int RunWalkCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
  SetCurrentLanguage(LanguageFromEnvironment());
  const TWalkParseResult parsed = ParseWalkCommandLine(arguments);
  if (parsed.Error) {
    err << CliText(parsed.Error->MessageId, parsed.Error->Arguments) << '\n';
    err << CliText(kWalkMsgUsage) << '\n';
    return kExitUsage;
  }
  if (parsed.Command.Demo) return RunDemo(parsed.Command, out, err);
  if (parsed.Command.Urls.empty()) {
    err << CliText(kWalkMsgUsage) << '\n';
    return kExitUsage;
  }
  if (parsed.Command.Language >= 0) SetCurrentLanguage(parsed.Command.Language);
  return RunWalk(parsed.Command, out, err);
}

void PrintWalkUsage(std::ostream &out) {
  for (int id : {kWalkMsgUsageLine, kWalkMsgUsageUrls, kWalkMsgUsageLang, kWalkMsgUsageLog, kWalkMsgUsageSites, kWalkMsgUsageStop})
    out << CliText(id) << '\n';
}

}  // namespace skimbolt::cli
