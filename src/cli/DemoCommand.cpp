/*
 * Runs the demo as a walk. RunDemo refuses URLs and gives the run a throwaway settings folder when
 * --config is absent. It starts the bundled demo web and lists its sites, puts the demo option
 * values ahead of the user's --set, walks from the web's start URL and stops the web afterwards.
 * TTemporaryFolder ties that folder's life to the run.
 */
#include "DemoCommand.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "CliRun.h"
#include "DemoSettings.h"
#include "DemoWeb.h"
#include "WalkCommand.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"

namespace skimbolt::cli {

namespace {

// A new empty folder for the run's settings, removed when the run ends.
class TTemporaryFolder {
 public:
  // mkdtemp fills in the XXXXXX in place, so path_ is set only when a folder was created. A failed
  // lookup of the temp directory falls back to /tmp.
  TTemporaryFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "skimbolt-demo-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // The whole tree is removed, and errors are ignored.
  ~TTemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // Copying is deleted so that no two objects remove the same folder.
  TTemporaryFolder(const TTemporaryFolder &) = delete;
  TTemporaryFolder &operator=(const TTemporaryFolder &) = delete;

  // Empty when the folder could not be made.
  const std::string &Path() const noexcept { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::vector<TCliAssignment> DemoAssignments() {
  std::vector<TCliAssignment> assignments;
  for (const demo::TDemoSetting &setting : demo::DemoSettings())
    assignments.push_back({std::string(setting.Key), std::string(setting.Value)});
  return assignments;
}

// The command is taken by value so its assignments, URLs and ims file can be rewritten for this
// run.
int RunDemo(TCliArguments command, std::ostream &out, std::ostream &err) {
  if (command.Language != kLanguageFromSettings) SetCurrentLanguage(command.Language);
  if (!command.Urls.empty()) {
    err << CliText(msg::DemoNoUrl, {command.Urls.front()}) << '\n';
    return kExitUsage;
  }

  // Held until return, so the folder outlives the walk and is removed on every return path.
  std::unique_ptr<TTemporaryFolder> settings;
  if (!command.ConfigFolder) {
    settings = std::make_unique<TTemporaryFolder>();
    if (settings->Path().empty()) {
      err << CliText(msg::DemoTempConfig, {std::filesystem::temp_directory_path().string()}) << '\n';
      return kExitDemoFailed;
    }
    command.ConfigFolder = settings->Path();
  }

  std::unique_ptr<demo::TDemoWeb> web;
  try {
    web = demo::TDemoWeb::StartBundled();
  } catch (const std::exception &error) {
    err << CliText(msg::DemoCannotStart, {error.what()}) << '\n';
    return kExitDemoFailed;
  }
  for (const demo::TDemoSite &site : web->Manifest().Sites)
    err << CliText(msg::DemoSite, {web->SiteBase(site.Name) + "/", site.Title}) << '\n';

  std::vector<TCliAssignment> assignments = DemoAssignments();
  // Demo values come first and the user's --set assignments after; assignments apply in order, so
  // a user value replaces a demo one.
  assignments.insert(assignments.end(), command.Assignments.begin(), command.Assignments.end());
  command.Assignments = std::move(assignments);
  command.Urls = {web->StartUrl()};
  // Without --ims the identifiers go to "-", the output stream.
  if (!command.ImsFile) command.ImsFile = "-";

  const int code = RunWalk(command, out, err);
  // The web is stopped only once the walk has returned.
  web->Stop();
  return code;
}

}  // namespace skimbolt::cli
