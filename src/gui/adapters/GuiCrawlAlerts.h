#pragma once
// The crawl driver's questions and notices as task dialogs: the Execute
// warnings with their three command links, the stop confirmation, the URL
// errors and the end-of-walk report. While the window closes, Stop is not
// asked and no report is shown. Main thread.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "crawl/CrawlAlerts.h"

namespace skimbolt {
class TOptions;
}

namespace skimbolt::gui {

class TGuiCrawlAlerts final : public ICrawlAlerts {
 public:
  TGuiCrawlAlerts(QWidget *parent, TOptions &options);

  TAlertAnswer AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) override;
  void OpenOptionsFor(TExecuteAlert alert) override;
  bool ConfirmStop(const TAlertTexts &texts) override;
  void ShowUrlError(const TAlertTexts &texts) override;
  void ShowEndOfSession(const TAlertTexts &texts) override;
  void RememberUrl(const std::string &url) override;

  // Opens the options dialog on a page with a blinking marker (page, marker).
  void SetOptionsOpener(std::function<void(int, int)> opener) { openOptions_ = std::move(opener); }
  // Set while the main window closes: Stop goes on without asking, no report.
  void SetClosing(bool closing) { closing_ = closing; }
  // The content of the last end-of-walk report (what the dialog showed).
  const QString &LastEndOfSession() const { return lastEnd_; }

 private:
  QPointer<QWidget> parent_;
  TOptions &options_;
  bool closing_ = false;
  QString lastEnd_;
  std::function<void(int, int)> openOptions_;
};

// The notice of a command whose window comes with a later version.
void ShowNotAvailable(QWidget *parent, const QString &commandCaption);

}  // namespace skimbolt::gui
