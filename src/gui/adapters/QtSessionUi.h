#pragma once
// The desktop program's side of the session and export commands: their
// questions and notices as task dialogs, their file choices as file dialogs,
// the site dialog in its several-sites mode, and the system clipboard. While
// one of these windows is open over a long operation the normal cursor shows
// instead of the busy one. Main thread; the parent window and the options
// are not owned and must outlive these objects.

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/Clipboard.h"
#include "session/SessionDialogs.h"

class QWidget;

namespace skimbolt {
class TOptions;
}

namespace skimbolt::gui {

// Qt name filters from "Text|*.EXT|Text|*.EXT" pairs. Each pattern is offered
// in both letter cases, since file names on Linux keep their case.
QStringList QtNameFilters(const std::string &filter);

class TQtSessionDialogs final : public ISessionDialogs {
 public:
  // `confirmClose` is the main window's close-session question.
  TQtSessionDialogs(QWidget *parent, TOptions &options, bool tlsAvailable, std::function<bool()> confirmClose);

  bool ConfirmCloseSession() override;
  int AskChoice(const TAlertTexts &texts, const std::vector<std::string> &links) override;
  std::optional<std::string> ChooseOpenFile(const TFileDialogRequest &request) override;
  std::optional<std::string> ChooseSaveFile(const TFileDialogRequest &request) override;
  void ShowError(const TAlertTexts &texts) override;
  bool ShowNotice(const TAlertTexts &texts) override;
  void EditSitesOptions(const std::string &caption, TSiteWalkerCapabilities &capabilities) override;

 private:
  std::optional<std::string> ChooseFile(const TFileDialogRequest &request, bool save);

  QWidget *parent_;
  TOptions &options_;
  bool tlsAvailable_;
  std::function<bool()> confirmClose_;
};

// The system clipboard. Texts go through it as UTF-8 and come back as the
// program's 8-bit text.
class TQtClipboard final : public IClipboard {
 public:
  std::optional<std::string> GetText() override;
  bool SetText(std::string_view text) override;
  void Clear() override;
};

}  // namespace skimbolt::gui
