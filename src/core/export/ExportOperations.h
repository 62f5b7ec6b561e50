#pragma once
// The export commands of the main window and the import of a site list:
// each asks for its file, builds its export and writes it (through a
// temporary file), or puts its text on the clipboard. The export wizard's
// answers (report and template) are given by the caller. Failures are shown
// in the export error dialog. Main thread only.

#include <cstddef>
#include <string>

#include "crawl/Program.h"
#include "export/ExportGrid.h"
#include "export/ExportProgress.h"
#include "export/HTFTemplate.h"
#include "session/Clipboard.h"
#include "session/SessionDialogs.h"

namespace skimbolt {

class TExportOperations {
 public:
  // `program` must give the options, the identifiers and the sites. None is owned.
  TExportOperations(TProgram &program, const THTFTemplateList &templates, ISessionDialogs &dialogs, IClipboard &clipboard);

  bool ExportMailAsText();
  bool ExportMailAsClipBoard();
  // `report` Simple, Complete or Extended; `templateIndex` into the template list.
  bool ExportMailAsHTF(TImReport report, std::size_t templateIndex);
  bool ExportMailAsSimpleXLS();
  bool ExportMailAsXLS(TImReport report);
  bool ExportMailAsXML();
  bool ExportSiteAsText();
  bool ExportSiteAsClipBoard();
  bool ExportSiteAsHTF(std::size_t templateIndex);
  bool ExportSiteAsXLS();
  bool ExportSiteAsXML();

  bool OperationRunning() const noexcept { return running_; }
  // Called as each export advances: one pass (0 to 100) for the text and
  // clipboard exports, two (0 to 200: the grid, then the file) for the others.
  void SetOnProgress(TExportProgress::TListener onProgress) { onProgress_ = std::move(onProgress); }

 private:
  // The save dialog; the extension appended when the name lacks it. Empty when cancelled.
  std::string ChooseFile(int filterId, const std::string &title, const char *extension);
  // The save dialog of a template export: the template's recommended
  // extension as the first filter (and the dialog's default suffix), then
  // all files; nothing is appended here. Empty when cancelled.
  std::string ChooseTemplateFile(int titleId, std::size_t templateIndex);
  // Fills in the folder, shows the dialog, remembers the folder.
  std::string ChooseFile(TFileDialogRequest request, const char *extension);
  bool Finish(bool ok);
  // The progress of an export of `passes` passes, reporting to the listener.
  TExportProgress Progress(int passes) const { return TExportProgress(onProgress_, passes); }
  // Whether text and template exports begin with a byte-order mark.
  bool ByteOrderMark() const;
  bool ToClipboard(const std::string &text);

  TProgram &program_;
  const THTFTemplateList &templates_;
  ISessionDialogs &dialogs_;
  IClipboard &clipboard_;
  TExportProgress::TListener onProgress_;
  bool running_ = false;
};

}  // namespace skimbolt
