// skimbolt: the desktop program.
//
//   skimbolt [--config DIR] [--lang en|fr] [--demo] [--set KEY=VALUE]... [FILE.vorx]
//
// --set changes an option for this run, after the settings are read (and
// after the demo's own settings); options are saved at exit as usual.
// --demo serves the bundled demo web on its loopback addresses (with the
// demo's walking settings and a temporary settings folder unless --config is
// given) and opens it as the session, ready for Ctrl+E.

#include <stdlib.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "adapters/GuiCrawlAlerts.h"
#include "adapters/GuiEngine.h"
#include "adapters/QtMainThreadDispatcher.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/OptionAssignment.h"
#include "config/Options.h"
#include "DemoSettings.h"
#include "DemoWeb.h"
#include "dialogs/SplashScreen.h"
#include "engine/Engine.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "platform/TlsSupport.h"
#include "widgets/Icons.h"
#include "window/MainWindow.h"
#include "window/SessionCommands.h"

using namespace skimbolt;
using namespace skimbolt::gui;

namespace {

struct TArguments {
  std::string ConfigFolder;
  int Language = -1;
  bool Demo = false;
  std::string SessionFile;
  bool Help = false;
  std::vector<std::pair<std::string, std::string>> Assignments;  // --set KEY=VALUE, in order
  std::string Unknown;
};

// Sets one option from --set; on a refused value tells why on stderr.
bool ApplySetting(TOptions &options, std::string_view key, std::string_view text) {
  const TOptionAssignResult result = AssignOptionText(options, key, text);
  const std::string keyText(key);
  const std::string valueText(text);
  switch (result.Outcome) {
    case TOptionAssignOutcome::Set: return true;
    case TOptionAssignOutcome::UnknownOption:
      std::cerr << FromQ(Label(msg::SetUnknownOption, {keyText})) << '\n';
      break;
    case TOptionAssignOutcome::BadBoolean:
      std::cerr << FromQ(Label(msg::SetBadBoolean, {result.Name, valueText})) << '\n';
      break;
    case TOptionAssignOutcome::BadInteger:
      std::cerr << FromQ(Label(msg::SetBadInteger, {result.Name, valueText})) << '\n';
      break;
    // The refusal is already in the catalog's words.
    case TOptionAssignOutcome::Refused: std::cerr << result.Refusal << '\n'; break;
  }
  return false;
}

TArguments ParseArguments(const QStringList &arguments) {
  TArguments result;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &a = arguments[i];
    auto value = [&](const QString &flag) -> std::optional<QString> {
      if (a == flag && i + 1 < arguments.size()) return arguments[++i];
      if (a.startsWith(flag + QLatin1Char('='))) return a.mid(flag.size() + 1);
      return std::nullopt;
    };
    if (auto v = value(QStringLiteral("--config"))) {
      result.ConfigFolder = FromQ(*v);
    } else if (auto l = value(QStringLiteral("--lang"))) {
      if (*l == QStringLiteral("en")) result.Language = kEnglish;
      else if (*l == QStringLiteral("fr")) result.Language = kFrench;
      else result.Unknown = FromQ(a + QLatin1Char(' ') + *l);
    } else if (auto set = value(QStringLiteral("--set"))) {
      const qsizetype equals = set->indexOf(QLatin1Char('='));
      if (equals <= 0) result.Unknown = FromQ(a);
      else result.Assignments.push_back({FromQ(set->left(equals)), FromQ(set->mid(equals + 1))});
    } else if (a == QStringLiteral("--demo")) {
      result.Demo = true;
    } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
      result.Help = true;
    } else if (!a.startsWith(QStringLiteral("--")) && result.SessionFile.empty()) {
      result.SessionFile = FromQ(a);
    } else if (result.Unknown.empty()) {
      result.Unknown = FromQ(a);
    }
  }
  return result;
}

// The screen size that catalog texts show, read on the main thread and
// handed to any thread through atomics.
std::atomic<int> gScreenWidth{kDefaultScreenSize.width};
std::atomic<int> gScreenHeight{kDefaultScreenSize.height};

ScreenSize CurrentScreenSize() { return {gScreenWidth.load(), gScreenHeight.load()}; }

void TrackScreenSize() {
  auto update = [] {
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
      gScreenWidth = screen->geometry().width();
      gScreenHeight = screen->geometry().height();
    }
  };
  update();
  if (QScreen *screen = QGuiApplication::primaryScreen())
    QObject::connect(screen, &QScreen::geometryChanged, update);
  SetScreenSizeProvider(&CurrentScreenSize);
}

// A pause of the splash: the window keeps painting, the processor sleeps
// until the pause is over, and the pause ends on time (a precise timer, not
// slices of sleep that overshoot).
void Pause(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// A new empty settings folder for a demo run, removed at exit.
struct TDemoSettings {
  std::string path;
  TDemoSettings() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "skimbolt-demo-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TDemoSettings() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

int main(int argc, char *argv[]) {
  UseQtEventDispatcher();
  QApplication app(argc, argv);
  QApplication::setApplicationName(ToQ(ProductName));
  QApplication::setDesktopFileName(QStringLiteral("skimbolt"));
  QApplication::setWindowIcon(ApplicationIcon());
  QApplication::setStyle(QStringLiteral("Fusion"));

  TrackScreenSize();
  const TArguments arguments = ParseArguments(QApplication::arguments());
  if (arguments.Help || !arguments.Unknown.empty()) {
    if (arguments.Language >= 0) SetInterfaceLanguage(arguments.Language);
    if (!arguments.Unknown.empty()) std::cerr << FromQ(Label(msg::UnknownArgument, {arguments.Unknown})) << '\n';
    std::cerr << FromQ(Label(msg::UsageSkimboltConfigDIR)) << '\n';
    return arguments.Help ? 0 : 2;
  }

  std::unique_ptr<TDemoSettings> demoSettings;
  std::string configFolder = arguments.ConfigFolder;
  if (arguments.Demo && configFolder.empty()) {
    demoSettings = std::make_unique<TDemoSettings>();
    configFolder = demoSettings->path;
  }

  // Options first: they choose the language of everything that follows.
  auto engine = std::make_unique<TGuiEngine>(configFolder);
  TOptions &options = engine->Options();
  if (arguments.Demo)
    for (const demo::TDemoSetting &setting : demo::DemoSettings()) ApplySetting(options, setting.Key, setting.Value);
  // A refused --set is told in the language asked for, or the stored one.
  SetInterfaceLanguage(arguments.Language >= 0 ? arguments.Language : options.GetInt("Language"));
  for (const auto &[key, value] : arguments.Assignments)
    if (!ApplySetting(options, key, value)) return 2;
  if (arguments.Language >= 0) {
    SetInterfaceLanguage(arguments.Language);
    options.SetParameter("Language", std::int32_t{arguments.Language});
  } else {
    SetInterfaceLanguage(options.GetInt("Language"));
  }

  TSplashScreen splash;
  splash.show();
  splash.SetProgressLine(Label(msg::ApplicationInitialization));
  Pause(350);
  splash.SetProgressLine(Label(msg::RegularExpressionProcessor));
  Pause(200);
  splash.SetProgressLine(Label(msg::SSLLibrariesLoading));
  bool tls = false;
  for (int attempt = 0; attempt < 3 && !tls; ++attempt) tls = LoadTlsSupport();
  Pause(200);
  splash.SetProgressLine(Label(msg::SecondaryFormsLoading));
  Pause(200);
  splash.SetProgressLine(Label(msg::ModuleLoading, {"WhatsNewBox"}));
  Pause(100);
  splash.SetProgressLine(Label(msg::ModuleLoading, {"RegExForm"}));
  Pause(75);
  splash.SetProgressLine(Label(msg::ApplicationLaunching));

  std::unique_ptr<demo::TDemoWeb> demoWeb;
  auto window = std::make_unique<TMainWindow>(*engine, tls);
  window->SetStartupChecks(!arguments.Demo);
  if (arguments.Demo) {
    try {
      demoWeb = demo::TDemoWeb::StartBundled();
      window->AddSiteQuietly(ToQ(demoWeb->StartUrl()));
    } catch (const std::exception &error) {
      std::cerr << FromQ(Label(msg::DemoWebCouldNot, {error.what()})) << '\n';
    }
  } else if (!arguments.SessionFile.empty()) {
    // The file given (by a file manager or by hand) opens once the window shows.
    QTimer::singleShot(0, window.get(), [w = window.get(), file = arguments.SessionFile] {
      w->Session().OpenFromCommandLine(ToQ(file));
    });
  } else {
    // After the start-up checks, as their last step.
    window->SetOpenLastSessionAtStartup(true);
  }
  Pause(400);
  splash.close();
  window->showMaximized();
  const int code = app.exec();
  window.reset();
  // Walkers free themselves once they have handed their site back.
  engine->Core().WaitForWalkerThreads(std::chrono::seconds(5));
  engine.reset();
  if (demoWeb) demoWeb->Stop();
  return code;
}
