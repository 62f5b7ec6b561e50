/*
 * Sets up the GUI tests: a global gtest environment, registered while static variables are
 * initialized, creates one QApplication before the tests and deletes it after them. It uses the
 * offscreen platform unless one is already set, and a temporary state folder. Helpers set fixed
 * walk options and wait on a condition while Qt events are processed.
 */
#include "GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "adapters/QtMainThreadDispatcher.h"
#include "config/Options.h"

namespace skimbolt::guitest {

namespace {

class TQtEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // Only an empty variable is replaced, so a platform chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The walks' journals go to a folder of the test run, not the user's.
    qputenv("XDG_STATE_HOME", QByteArray(state_.path().toUtf8()));
    gui::UseQtEventDispatcher();
    // Static, because QApplication requires argc and argv to stay valid for its whole lifetime.
    static int argc = 1;
    static char name[] = "test_gui";
    static char *argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication *app_ = nullptr;
  QTemporaryDir state_;
};

// gtest takes ownership of the environment; the variable only makes the registration run before
// main.
const auto *const registered = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

void SetQuietWalkOptions(TOptions &o) {
  o.SetParameter("AlertOnAffinity", false);
  o.SetParameter("AlertOnThreads", false);
  o.SetParameter("AlertOnMonoProcessor", false);
  o.SetParameter("ThreadsMax", std::int32_t{1000});
  o.SetParameter("AgentSpeedFactor", std::int32_t{0});
  o.SetParameter("AgentAdaptativeUse", false);
  o.SetParameter("AgentHumanBehaviour", false);
  o.SetParameter("Language", std::int32_t{0});
}

// Checks the condition, processing events for up to 20 ms between checks. At the timeout it checks
// once more, so a condition met during the last pass still counts.
bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= timeout.count()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace skimbolt::guitest
