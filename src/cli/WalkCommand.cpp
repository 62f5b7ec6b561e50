#include "WalkCommand.h"

#include <unistd.h>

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
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/LogSink.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "engine/AnsweringAlerts.h"
#include "engine/Engine.h"
#include "export/HTFTemplate.h"
#include "export/ImLines.h"
#include "export/ResultExports.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalTexts.h"
#include "session/Clipboard.h"
#include "session/MemoryClipboard.h"
#include "session/ScriptedSessionDialogs.h"
#include "session/SessionDialogs.h"
#include "session/SessionOperations.h"
#include "text/AnsiText.h"

namespace skimbolt::cli {

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t gInterrupts = 0;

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

// Answers without asking; refused URLs are printed at once. What reaches the
// terminal from pages, headers and files goes through EscapeControlChars:
// a page cannot recolour or retitle the user's terminal.
class TCliAlerts final : public TAnsweringAlerts {
 public:
  explicit TCliAlerts(std::ostream &err) : err_(err) {}
  void ShowUrlError(const TAlertTexts &texts) override {
    err_ << CliText(msg::WalkNotice, {WithLineBreaks(EscapeControlChars(texts.Content))}) << '\n';
  }
  void ShowEndOfSession(const TAlertTexts &texts) override {
    endText = WithLineBreaks(EscapeControlChars(texts.Content));
  }
  std::string endText;

 private:
  std::ostream &err_;
};

class TStreamLog final : public ILogSink {
 public:
  explicit TStreamLog(std::ostream &out) : out_(out) {}
  void AppendLogLine(std::string_view line) override { out_ << EscapeControlChars(line) << '\n'; }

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
  return FormatCatalog(GetCatalogText(msg::WalkProgress),
                       {walking, queued, done, pages, ims.Count(), ElapsedClock(driver.Elapsed())});
}

// An error dialog's instruction and content on one line.
std::string OneLine(const std::string &instruction, const std::string &content) {
  std::string text = WithLineBreaks(EscapeControlChars(instruction + " " + content));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::string line;
  for (const char c : text) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

// The session commands answer without asking: the settings questions take
// the first choice (sites and settings) when their mode asks, the site
// dialog of an import keeps the global options; notices are printed.
class TCliSessionDialogs final : public TScriptedSessionDialogs {
 public:
  explicit TCliSessionDialogs(std::ostream &err) : err_(err) {}
  bool ShowNotice(const TAlertTexts &texts) override {
    err_ << CliText(msg::WalkNotice, {OneLine(texts.Instruction, texts.Content)}) << '\n';
    return false;
  }

 private:
  std::ostream &err_;
};

// The catalog's words of the last error dialog.
std::string LastError(const TScriptedSessionDialogs &dialogs) {
  if (dialogs.Errors.empty()) return {};
  return OneLine(dialogs.Errors.back().Instruction, dialogs.Errors.back().Content);
}

// One line per site; a field keeps no tab or line break of its own.
void WriteSiteRows(const TSiteList &sites, std::ostream &out) {
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteRow &row = sites.Row(i);
    out << EscapeControlChars(row.Caption, TControlEscaping::Record);
    for (const auto &sub : row.SubItems) out << '\t' << EscapeControlChars(sub, TControlEscaping::Record);
    out << '\n';
  }
}

}  // namespace

int RunWalk(const TCliArguments &command, std::ostream &out, std::ostream &err) {
  TStreamLog log(out);
  TCliAlerts alerts(err);
  // The export templates: the built-in ones and the user's, read from the
  // settings hive while the engine loads it.
  THTFTemplateList templates;
  TEngineSetup setup;
  setup.SettingsFolder = command.ConfigFolder.value_or(std::string());
  setup.OptionsLoadSteps = {&templates};
  setup.Alerts = &alerts;
  setup.Log = command.Log ? &log : nullptr;
  // Threads that are not walkers (the demo web's server...) are not waited
  // for: the engine counts from the threads there are when it is built.
  TEngine engine(std::move(setup));
  TOptions &options = engine.Options();
  const TOptionsLoadResult &loaded = engine.LoadResult();
  TellLoadNotices(loaded, err);
  if (!ApplyProxyPassword(options, command, err)) return kExitUsage;
  for (const TCliAssignment &assignment : command.Assignments) {
    if (!ApplyAssignment(options, assignment, err)) return kExitUsage;
  }
  if (command.Language != kLanguageFromSettings) {
    SetCurrentLanguage(command.Language);
  } else if (options.FindParameter("Language")) {
    SetCurrentLanguage(options.GetInt("Language"));
  }

  // The walk journal. A walk that goes on from a journal takes its sites from
  // there only; a merge reads journals and walks nothing.
  TJournalKeeper &journal = engine.Journal();
  journal.SetShard({command.ShardIndex, command.ShardCount});
  std::vector<std::string> urls = command.Urls;
  std::vector<std::string> merges = command.Merges;
  bool noWalk = command.NoWalk;
  if (command.Resume || !merges.empty()) {
    const std::string chosen = command.Resume ? "--resume" : "--merge";
    std::string other;
    if (command.Resume && !merges.empty()) other = "--merge";
    if (command.Resume && !urls.empty()) other = urls.front();
    if (!command.Sessions.empty()) other = "--session";
    if (!command.Imports.empty()) other = "--import";
    if (command.Journal) other = "--journal";
    if (!other.empty()) {
      err << CliText(msg::CliConflict, {other, chosen}) << '\n';
      return kExitUsage;
    }
  }
  if (!merges.empty()) {
    merges.insert(merges.end(), urls.begin(), urls.end());
    urls.clear();
    noWalk = true;
  }
  const auto restore = [&](const std::string &path, bool withQueues) {
    TJournalContent content;
    try {
      content = TJournalFile::Read(path);
    } catch (const EJournalDb &error) {
      err << CliText(msg::SetNotice, {JournalReadFaultText(path, error.Fault())}) << '\n';
      return false;
    }
    const std::size_t before = engine.ImResults().Count();
    const std::size_t goingOn = journal.Restore(content, withQueues);
    err << CliText(msg::SetNotice,
                   {FormatCatalog(GetCatalogText(msg::JournalRestored),
                                  {path, content.Sites.size(), goingOn, engine.ImResults().Count() - before})})
        << '\n';
    return true;
  };
  for (const std::string &path : merges)
    if (!restore(path, false)) return kExitUsage;
  if (command.Resume && !restore(*command.Resume, true)) return kExitUsage;

  // The session: session files, then site lists, then the URLs. A file that
  // cannot be loaded stops everything before any output file is touched.
  TCliSessionDialogs dialogs(err);
  TMemoryClipboard clipboard;
  TSessionOperations session(engine.Program(), dialogs, clipboard);
  session.SetOnReset([&engine] { engine.ResetWalk(); });
  for (std::size_t i = 0; i < command.Sessions.size(); ++i) {
    const std::string &path = command.Sessions[i];
    const bool opened = i == 0 ? session.LoadSession(path) : session.AppendSession(path);
    if (!opened) {
      err << CliText(msg::WalkFileError, {path, LastError(dialogs)}) << '\n';
      return kExitUsage;
    }
  }
  for (const std::string &path : command.Imports) {
    dialogs.Errors.clear();
    if (!session.ImportSitesFromFile(path) && !dialogs.Errors.empty()) {
      err << CliText(msg::WalkFileError, {path, LastError(dialogs)}) << '\n';
      return kExitUsage;
    }
  }

  // The sites file is opened first: a file that cannot be written is bad usage.
  std::unique_ptr<std::ofstream> sitesFile;
  if (command.SitesFile && *command.SitesFile != "-") {
    sitesFile = std::make_unique<std::ofstream>(*command.SitesFile, std::ios::binary | std::ios::trunc);
    if (!*sitesFile) {
      err << CliText(msg::WalkCannotWrite, {*command.SitesFile}) << '\n';
      return kExitUsage;
    }
  }
  std::unique_ptr<std::ofstream> imsFile;
  if (command.ImsFile && *command.ImsFile != "-") {
    imsFile = std::make_unique<std::ofstream>(*command.ImsFile, std::ios::binary | std::ios::trunc);
    if (!*imsFile) {
      err << CliText(msg::WalkCannotWrite, {*command.ImsFile}) << '\n';
      return kExitUsage;
    }
  }

  // --log shows every line: the walkers log at the detail level.
  if (command.Log) options.SetParameter("LoggingVerbose", std::int32_t{2});

  const TSiteList &sites = engine.Sites();
  const TImResults &ims = engine.ImResults();
  TMainThreadDispatcher &loop = engine.Dispatcher();
  // The session walks one start address per site: the others are told, not
  // dropped without a word.
  const auto capabilities = CreateCapabilities(options);
  std::size_t knownSites = 0;
  std::string firstKnown;
  for (const std::string &url : urls) {
    if (!journal.InShard(url)) continue;
    if (engine.AddSite({.Url = url, .ShowDialogs = true, .Capabilities = capabilities.get()})) continue;
    if (engine.LastRefusal() != TAddSiteRefusal::SiteKnown) continue;
    if (knownSites++ == 0) firstKnown = url;
  }
  if (knownSites > 0) {
    err << CliText(msg::SetNotice, {FormatCatalog(GetCatalogText(msg::SiteKnown), {knownSites, firstKnown})}) << '\n';
  }
  // A shard may have no site of its own: its walk is empty, not wrong.
  if (sites.Count() == 0 && !noWalk && !command.Resume && command.ShardCount <= 1) {
    err << CliText(msg::WalkNoSite) << '\n';
    return kExitUsage;
  }

  // The journal is written from here on; one that fails is told and the
  // walk goes on without it.
  const std::string journalPath = command.Resume ? *command.Resume : command.Journal.value_or(std::string());
  journal.SetOnFault([&err, journalPath](TJournalFault fault) {
    err << CliText(msg::SetNotice, {JournalFaultText(journalPath, fault)}) << std::endl;
  });
  if (!journalPath.empty() && !noWalk) {
    const TJournalFault fault = journal.Start(journalPath, !command.Resume);
    if (fault != TJournalFault::None) err << CliText(msg::SetNotice, {JournalFaultText(journalPath, fault)}) << '\n';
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
    if (!noWalk) out << alerts.endText << '\n';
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
      err << CliText(msg::WalkStopping) << std::endl;
      if (engine.WalkRunning()) engine.Stop();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (terminal) {
      err << '\r' << ProgressLine(sites, ims, engine.WalkFigures()) << "\x1b[K" << std::flush;
    } else if (now - lastPlain >= 5s) {
      lastPlain = now;
      err << ProgressLine(sites, ims, engine.WalkFigures()) << std::endl;
    }
  });

  if (!noWalk && engine.Execute()) engine.RunUntilEnded();
  loop.StopTimer(watch);
  journal.Close(engine.WalkEnded(), true);
  if (terminal && !noWalk) err << '\r' << ProgressLine(sites, ims, engine.WalkFigures()) << "\x1b[K\n";

  const bool written = writeResults();
  // The session file and the export: a file that cannot be written is told
  // with the file's own error words.
  bool filesWritten = true;
  if (command.SaveSession) {
    dialogs.Errors.clear();
    if (!session.SaveSessionTo(*command.SaveSession)) {
      err << CliText(msg::WalkFileError, {*command.SaveSession, LastError(dialogs)}) << '\n';
      filesWritten = false;
    }
  }
  if (command.ExportFile) {
    const auto format = command.ExportFormat ? ExportFormatByName(*command.ExportFormat)
                                             : ExportFormatOfPath(*command.ExportFile);
    const bool identifiers = command.ExportReport.value_or("ims") == "ims";
    if (!format ||
        !ExportToFile(*command.ExportFile, *format, identifiers, engine.ImResults(), engine.Sites(), templates,
                      engine.Options().GetBool("ExportByteOrderMark"))
             .Ok) {
      const std::string words =
          OneLine(GetCatalogText(msg::UnableSaveFile), GetCatalogText(msg::FileNotWritablePlease));
      err << CliText(msg::WalkFileError, {*command.ExportFile, words}) << '\n';
      filesWritten = false;
    }
  }
  err.flush();

  engine.WaitForWalkerThreads(3s);
  sigaction(SIGINT, &previous, nullptr);
  // Two Ctrl-C end the run as interrupted, even when the stop that the first
  // one asked for ended the walk before the second was seen.
  const int code = !written        ? kExitOutputFailed
                   : !filesWritten ? kExitUsage
                   : gInterrupts >= 2 ? kExitInterrupted
                                      : kExitOk;
  if (!engine.CanTearDown()) {
    // Given-up threads may still be inside their fetch: leave without
    // tearing down anything they might touch (the engine's parts, and the
    // process's own objects at exit).
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(code);
  }
  return code;
}

}  // namespace skimbolt::cli
