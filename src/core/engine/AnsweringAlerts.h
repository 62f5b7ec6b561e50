#pragma once
// Crawl alerts for a program without a user to ask (the command-line runner,
// the benchmarks, the tests): every Execute warning is answered "continue",
// Stop is confirmed, and refused URLs and end-of-walk reports are kept for the
// caller to read. Derive to show some of them (the command-line runner prints
// refused URLs as they come). Main thread only, like every crawl alert.

#include <string>
#include <vector>

#include "crawl/CrawlAlerts.h"

namespace skimbolt {

class TAnsweringAlerts : public ICrawlAlerts {
 public:
  TAlertAnswer AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) override;
  void OpenOptionsFor(TExecuteAlert alert) override;
  bool ConfirmStop(const TAlertTexts &texts) override;
  void ShowUrlError(const TAlertTexts &texts) override;
  void ShowEndOfSession(const TAlertTexts &texts) override;

  // The content of every refused-URL notice, oldest first.
  const std::vector<std::string> &UrlErrors() const noexcept { return urlErrors_; }
  // The content of every end-of-walk report, oldest first.
  const std::vector<std::string> &EndTexts() const noexcept { return endTexts_; }
  // The content of the last end-of-walk report; empty before the first.
  std::string LastEndText() const { return endTexts_.empty() ? std::string() : endTexts_.back(); }

 private:
  std::vector<std::string> urlErrors_;
  std::vector<std::string> endTexts_;
};

}  // namespace skimbolt
