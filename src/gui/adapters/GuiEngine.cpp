/*
 * Builds the core engine from a setup filled here: the desktop option environment, the settings
 * folder, a Qt main-thread dispatcher, and forwarders for alerts and the log that the window later
 * points at real sinks. The accessors pass straight through to the engine.
 */
#include "adapters/GuiEngine.h"

#include "adapters/QtMainThreadDispatcher.h"
#include "engine/Engine.h"

namespace skimbolt::gui {

TGuiEngine::TGuiEngine(const std::string &configFolder) {
  TEngineSetup setup;
  // The desktop program keeps a window responsive: its default walker
  // processors leave the lowest one free on machines of four or more.
  TOptionEnvironment environment = TOptionEnvironment::Current();
  environment.Desktop = true;
  setup.Environment = environment;
  setup.Settings = TEngineSettings::Folder;
  setup.SettingsFolder = configFolder;
  auto dispatcher = std::make_unique<TQtMainThreadDispatcher>();
  // The raw pointer is kept before ownership moves into the setup, so Dispatcher() can still
  // return it.
  dispatcher_ = dispatcher.get();
  setup.Dispatcher = std::move(dispatcher);
  // The forwarders are members, so their addresses stay the same for the engine's whole life,
  // while their targets change.
  setup.Alerts = &alerts_;
  setup.Log = &log_;
  setup.OptionsLoadSteps = {&templates_};
  engine_ = std::make_unique<TEngine>(std::move(setup));
}

TGuiEngine::~TGuiEngine() {
  // Targets are cleared before the engine goes, so any alert or log line during teardown reaches
  // no one.
  alerts_.target = nullptr;
  log_.target = nullptr;
  engine_.reset();
}

TOptions &TGuiEngine::Options() { return engine_->Options(); }
TSiteList &TGuiEngine::Sites() { return engine_->Sites(); }
TImResults &TGuiEngine::Ims() { return engine_->ImResults(); }
TSessionStatistics &TGuiEngine::Statistics() { return engine_->Statistics(); }
TQtMainThreadDispatcher &TGuiEngine::Dispatcher() { return *dispatcher_; }
TProgram &TGuiEngine::Program() { return engine_->Program(); }
const TOptionsLoadResult &TGuiEngine::LoadResult() const { return engine_->LoadResult(); }

THiveReport TGuiEngine::Save() { return engine_->Options().SaveOptions(true); }

TAlertAnswer TGuiEngine::TAlertsForwarder::AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) {
  // With no target, a default-built answer comes back. ConfirmStop below answers false.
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
