/*
 * Builds the program-wide objects and wires them into the one TProgram that the crawl driver and
 * its walkers read. The options load first, so that their rule lists and extension catalogue can
 * fill TProgram. The driver is made last, after every other TProgram field is set, and only then
 * becomes the program's site adder and gets its walker launcher. The two forwarders stand in for
 * the alerts and log sink that the window attaches later; with no target they answer with defaults
 * or drop the call.
 */
#include "GuiEngine.h"

#include "QtMainThreadDispatcher.h"
#include "analysis/im/ImResults.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerLauncher.h"

namespace skimbolt::gui {

TGuiEngine::TGuiEngine(const std::string &configFolder)
    : options_(std::make_unique<TOptions>()),
      dispatcher_(std::make_unique<TQtMainThreadDispatcher>()),
      ims_(std::make_unique<TImResults>()),
      sites_(std::make_unique<TSiteList>()),
      statistics_(std::make_unique<TSessionStatistics>()) {
  TOptionsSource source;
  source.HiveFolder = configFolder;
  loadResult_ = options_->Load(source);
  program_.Options = options_.get();
  program_.RuleLists = options_->RuleLists();
  program_.Extensions = options_->ExtensionCatalogue();
  program_.ImResults = ims_.get();
  program_.Sites = sites_.get();
  program_.Statistics = statistics_.get();
  program_.Dispatcher = dispatcher_.get();
  program_.Log = &log_;
  // The driver receives program_ only once every field it may read is filled; its alerts are the
  // forwarder, so questions asked before SetAlerts get the default answers.
  driver_ = std::make_unique<TCrawlDriver>(program_, alerts_);
  program_.SiteAdder = driver_.get();
  driver_->SetWalkerLauncher(MakeSiteWalkerLauncher(program_));
}

TGuiEngine::~TGuiEngine() {
  // Walkers still attached (abandoned at exit) are refused every later call.
  driver_.reset();
  dispatcher_->Shutdown();
}

THiveReport TGuiEngine::Save() { return options_->SaveOptions(true); }

TAlertAnswer TGuiEngine::TAlertsForwarder::AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) {
  // With no target the answer is a default TAlertAnswer, ConfirmStop answers false, and the void
  // calls do nothing.
  return target ? target->AskExecuteAlert(alert, texts) : TAlertAnswer{};
}
void TGuiEngine::TAlertsForwarder::OpenOptionsFor(TExecuteAlert alert) {
  if (target) target->OpenOptionsFor(alert);
}
bool TGuiEngine::TAlertsForwarder::ConfirmStop(const TAlertTexts &texts) {
  return target ? target->ConfirmStop(texts) : false;
}
void TGuiEngine::TAlertsForwarder::ShowUrlError(const TAlertTexts &texts) {
  if (target) target->ShowUrlError(texts);
}
void TGuiEngine::TAlertsForwarder::ShowEndOfSession(const TAlertTexts &texts) {
  if (target) target->ShowEndOfSession(texts);
}
void TGuiEngine::TAlertsForwarder::RememberUrl(const std::string &url) {
  if (target) target->RememberUrl(url);
}

}  // namespace skimbolt::gui
