#pragma once
// The session, clipboard, import and export commands of the main window:
// each runs the core's session or export operation through the desktop
// program's dialogs and the system clipboard, inside the long-operation
// frame (ribbon disabled, progress shown, busy cursor), then brings the
// window's caption and views up to date. Also opens a recent session, a
// session file given on the command line and the last session at start-up.
// Main thread; owned by the main window, which it must not outlive.

#include <QString>

#include <cstddef>
#include <memory>

#include "window/ActionTable.h"
#include "window/BusyWork.h"

class QWidget;

namespace skimbolt {
class TExportOperations;
class TSessionOperations;
}  // namespace skimbolt

namespace skimbolt::gui {

class TGuiEngine;
class TMainWindow;
class TQtClipboard;
class TQtSessionDialogs;

// The export wizard over the engine's templates: its answers (report index,
// template index; -1 for a page not shown). False when cancelled.
bool ChooseExportReportAndTemplate(QWidget *parent, TGuiEngine &engine, bool useReportPage, bool useFormatPage,
                                   int &reportIndex, int &templateIndex);

class TSessionCommands {
 public:
  TSessionCommands(TMainWindow &window, TGuiEngine &engine, bool tlsAvailable);
  ~TSessionCommands();
  TSessionCommands(const TSessionCommands &) = delete;
  TSessionCommands &operator=(const TSessionCommands &) = delete;

  // True when `action` is one of these commands (then it has run, or was
  // ignored because another one is still running).
  static bool Handles(TAction action);
  bool Run(TAction action);
  // The entry of the recent-sessions pane; a missing file is reported and
  // stays in the list.
  void OpenRecent(std::size_t index);
  // A session file given on the command line: a path (relative to the
  // working folder) or a "file:" URL, as file managers pass them.
  bool OpenFromCommandLine(const QString &argument);
  // The first recent session when "AutoOpenSession" asks for it.
  bool OpenLastSessionAtStartup();

  // A command is running (the ribbon is disabled meanwhile).
  bool Busy() const noexcept { return busy_; }
  TSessionOperations &Operations() { return *operations_; }
  TExportOperations &Exports() { return *exports_; }

 private:
  template <typename TWork>
  void Frame(TBusyWork kind, TWork &&work);
  // The view's selection into the site rows' selected flags, which the
  // clipboard commands read.
  void SelectionToRows();
  bool RunExport(TAction action);

  TMainWindow &window_;
  TGuiEngine &engine_;
  std::unique_ptr<TQtSessionDialogs> dialogs_;
  std::unique_ptr<TQtClipboard> clipboard_;
  std::unique_ptr<TSessionOperations> operations_;
  std::unique_ptr<TExportOperations> exports_;
  bool busy_ = false;
};

}  // namespace skimbolt::gui
