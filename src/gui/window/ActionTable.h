#pragma once
// Every command of the main window in one table: its name, caption and
// screen-tip ids, shortcut and the rule that enables it, with the function
// that evaluates the rules from the window's state. Pure data and logic; the
// main window builds its actions from it.

#include <cstddef>
#include <span>
#include <string_view>

namespace skimbolt::gui {

enum class TAction : int {
  NewSession, OpenSession, AddSession, SaveSession, SaveSessionAs, DeleteMRU, Fermer,
  AddSite, EditSite, DeleteSite, Explore, ExplorePage, CutSite, CopySite, PasteSite, ReinjectSite,
  SelectAll, SelectNone, SelecInvert, Execute, Stop, Option,
  RWalkerExclusion, RWalkerinclusion, RScannerExclusion, RScannerInclusion, RMailExclusion, RMailInclusion,
  RIMExclusion, RIMInclusion, RURLExclusion, RURLInclusion, RBlackList, RRedirectFinder, RRedirectCleaner,
  RMail, RMailCleaner, RDotFinder, RAtFinder,
  ExportSiteAsText, ExportSiteAsClipBoard, ExportSiteAsHTF, ExportSiteAsXLS, ExportSiteAsXML,
  ExportMailAsSimpleXLS, ExportMailAsText, ExportMailAsClipBoard, ExportMailAsHTF, ExportMailAsXLS, ExportMailAsXML,
  ImportSiteAsText, ShowLogForm, ShowResultBox, RefreshHigh, RefreshMedium, RefreshLow,
  ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport,
  Help, HomePage, Support, Solutions, CLUF, Update, WhatsNew, About,
};
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(TAction::About) + 1;

enum class TEnableRule : int {
  Always,
  NotWalking,
  Idle,                      // not walking and not interrupted
  OneSelected,               // exactly one site selected
  IdleAndSelection,          // idle, at least one site selected
  NotWalkingAndSelection,    // not walking, at least one site selected
  IdleAndSites,              // idle, the site list not empty (Execute)
  Walking,                   // Stop
  NotWalkingAndSites,        // re-inject
  OneSelectedWithPage,       // exactly one selected, its scanned page not "-"
  SitesNotEmpty,             // site exports
  ImsNotEmpty,               // IM exports
  OnlineResource,            // help pages: enabled even with the ribbon disabled
};

struct TActionEntry {
  TAction Id;
  std::string_view Name;      // the action's object name
  int CaptionId;              // 0: no caption
  int TipId;                  // 0: no description line
  std::string_view Shortcut;  // key sequence in portable form; empty for none
  TEnableRule Rule;
  bool Checkable = false;
};

// What the enabling rules read.
struct TActionContext {
  bool Walking = false;
  bool Interrupted = false;
  bool RibbonEnabled = true;  // false during long work and while stopping
  std::size_t SelectedSites = 0;
  std::size_t Sites = 0;
  std::size_t Ims = 0;
  bool SelectedHasScannedPage = false;  // the one selected site's page is not "-"
};

std::span<const TActionEntry> ActionTable();
const TActionEntry &ActionSpec(TAction action);
bool ActionEnabled(const TActionEntry &layout, const TActionContext &context);
// Whether `rule` holds in `context` (what ActionEnabled reads of the entry).
bool RuleEnabled(TEnableRule rule, const TActionContext &context);
// Caption of DeleteSite: "Delete sites" for two or more selected sites.
int DeleteSiteCaptionId(std::size_t selected);

}  // namespace skimbolt::gui
