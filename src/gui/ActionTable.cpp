/*
 * Holds one constant entry per TAction, in the enum's order, and answers from it. ActionTable
 * hands out the whole table, ActionSpec looks an action up by its enum value, and ActionEnabled
 * turns an entry's enable rule and the current window state into whether the action can be used. A
 * compile-time check proves the table's order, which the lookup by index depends on.
 * DeleteSiteCaptionId picks between two ids for the delete action by how many sites are selected.
 */
#include "ActionTable.h"

#include <array>
#include <stdexcept>

namespace skimbolt::gui {

namespace {

using enum TAction;
using R = TEnableRule;

// Each entry gives the action, its name, two numeric ids (0 where there is none), a shortcut
// (empty for none) and its enable rule, and some end with an extra true.
constexpr std::array<TActionEntry, kActionCount> kTable{{
    {NewSession, "NewSession", 3016, 3072, "Ctrl+N", R::NotWalking},
    {OpenSession, "OpenSession", 3012, 3073, "Ctrl+O", R::NotWalking},
    {AddSession, "AddSession", 3242, 3243, "", R::NotWalking},
    {SaveSession, "SaveSession", 3013, 3075, "Ctrl+S", R::NotWalking},
    {SaveSessionAs, "SaveSessionAs", 3203, 3204, "", R::Always},
    {DeleteMRU, "DeleteMRU", 3003, 0, "", R::Always},
    {Fermer, "Fermer", 3029, 3207, "", R::Always},
    {AddSite, "AddSite", 3011, 3197, "Ins", R::Idle},
    {EditSite, "EditSite", 3032, 3198, "Ctrl+Ins", R::OneSelected},
    {DeleteSite, "DeleteSite", 3031, 3199, "Del", R::IdleAndSelection},
    {Explore, "Explore", 3033, 3200, "", R::OneSelected},
    {ExplorePage, "ExplorePage", 3143, 0, "", R::OneSelectedWithPage},
    {CutSite, "CutSite", 3022, 3193, "Ctrl+X", R::IdleAndSelection},
    {CopySite, "CopySite", 3024, 3194, "Ctrl+C", R::NotWalkingAndSelection},
    {PasteSite, "PasteSite", 3191, 3195, "Ctrl+V", R::Idle},
    {ReinjectSite, "ReinjectSite", 3023, 3196, "Ctrl+R", R::NotWalkingAndSites},
    {SelectAll, "SelectAll", 0, 0, "Ctrl+A", R::Always},
    {SelectNone, "SelectNone", 0, 0, "Ctrl+U", R::Always},
    {SelecInvert, "SelecInvert", 0, 0, "Ctrl+I", R::Always},
    {Execute, "Execute", 3017, 3205, "Ctrl+E", R::IdleAndSites},
    {Stop, "Stop", 3019, 3206, "Ctrl+H", R::Walking},
    {Option, "Option", 3020, 3168, "Ctrl+T", R::NotWalking},
    {RWalkerExclusion, "RWalkerExclusion", 3034, 3173, "", R::NotWalking},
    {RWalkerinclusion, "RWalkerinclusion", 3035, 3174, "", R::NotWalking},
    {RScannerExclusion, "RScannerExclusion", 3036, 3175, "", R::NotWalking},
    {RScannerInclusion, "RScannerInclusion", 3037, 3176, "", R::NotWalking},
    {RMailExclusion, "RMailExclusion", 3038, 3179, "", R::NotWalking},
    {RMailInclusion, "RMailInclusion", 3039, 3180, "", R::NotWalking},
    {RIMExclusion, "RIMExclusion", 3238, 3279, "", R::NotWalking},
    {RIMInclusion, "RIMInclusion", 3239, 3280, "", R::NotWalking},
    {RURLExclusion, "RURLExclusion", 3236, 3269, "", R::NotWalking},
    {RURLInclusion, "RURLInclusion", 3237, 3270, "", R::NotWalking},
    {RBlackList, "RBlackList", 3040, 3183, "", R::NotWalking},
    {RRedirectFinder, "RRedirectFinder", 3041, 3184, "", R::NotWalking},
    {RRedirectCleaner, "RRedirectCleaner", 3042, 3185, "", R::NotWalking},
    {RMail, "RMail", 3043, 3187, "", R::NotWalking},
    {RMailCleaner, "RMailCleaner", 3044, 3188, "", R::NotWalking},
    {RDotFinder, "RDotFinder", 3045, 3189, "", R::NotWalking},
    {RAtFinder, "RAtFinder", 3046, 3190, "", R::NotWalking},
    {ExportSiteAsText, "ExportSiteAsText", 3015, 3030, "", R::SitesNotEmpty},
    {ExportSiteAsClipBoard, "ExportSiteAsClipBoard", 3226, 3227, "", R::SitesNotEmpty},
    {ExportSiteAsHTF, "ExportSiteAsHTF", 3244, 3245, "", R::SitesNotEmpty},
    {ExportSiteAsXLS, "ExportSiteAsXLS", 3234, 3235, "", R::SitesNotEmpty},
    {ExportSiteAsXML, "ExportSiteAsXML", 3240, 3241, "", R::SitesNotEmpty},
    {ExportMailAsSimpleXLS, "ExportMailAsSimpleXLS", 8504, 3264, "", R::ImsNotEmpty},
    {ExportMailAsText, "ExportMailAsText", 3015, 3014, "", R::ImsNotEmpty},
    {ExportMailAsClipBoard, "ExportMailAsClipBoard", 3226, 3225, "", R::ImsNotEmpty},
    {ExportMailAsHTF, "ExportMailAsHTF", 3244, 3250, "", R::ImsNotEmpty},
    {ExportMailAsXLS, "ExportMailAsXLS", 3234, 3248, "", R::ImsNotEmpty},
    {ExportMailAsXML, "ExportMailAsXML", 3240, 3249, "", R::ImsNotEmpty},
    {ImportSiteAsText, "ImportSiteAsText", 3078, 3076, "", R::Idle},
    {ShowLogForm, "ShowLogForm", 0, 0, "", R::Always, true},
    {ShowResultBox, "ShowResultBox", 0, 0, "", R::Always, true},
    {RefreshHigh, "RefreshHigh", 3026, 0, "", R::Always, true},
    {RefreshMedium, "RefreshMedium", 3027, 0, "", R::Always, true},
    {RefreshLow, "RefreshLow", 3028, 0, "", R::Always, true},
    {ViewStyleIcon, "ViewStyleIcon", 0, 0, "", R::Always, true},
    {ViewStyleSmallIcon, "ViewStyleSmallIcon", 0, 0, "", R::Always, true},
    {ViewStyleList, "ViewStyleList", 0, 0, "", R::Always, true},
    {ViewStyleReport, "ViewStyleReport", 0, 0, "", R::Always, true},
    {Help, "Help", 3047, 3077, "F1", R::OnlineResource},
    {HomePage, "HomePage", 3156, 3163, "", R::OnlineResource},
    {Support, "Support", 3048, 3164, "", R::OnlineResource},
    {Solutions, "Solutions", 3155, 3165, "", R::OnlineResource},
    {CLUF, "CLUF", 3050, 3162, "", R::OnlineResource},
    {Update, "Update", 3049, 3157, "", R::NotWalking},
    {WhatsNew, "WhatsNew", 3051, 3158, "", R::Always},
    {About, "About", 3021, 3159, "", R::Always},
}};

// Checked at compile time: entry i must carry the action whose value is i, so inserting, dropping
// or swapping an entry stops the build instead of making ActionSpec return the wrong entry.
constexpr bool TableInOrder() {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].Id) != i) return false;
  return true;
}
static_assert(TableInOrder(), "the action table follows the order of TAction");

}  // namespace

// The entries in TAction order, viewing the static table, so the span stays valid for the whole
// run.
std::span<const TActionEntry> ActionTable() { return kTable; }

// Indexes by the enum value, which the order check makes correct; at() throws std::out_of_range
// for a value cast from outside the table.
const TActionEntry &ActionSpec(TAction action) { return kTable.at(static_cast<std::size_t>(action)); }

bool ActionEnabled(const TActionEntry &layout, const TActionContext &c) {
  // Online resources are tested before RibbonEnabled, so they stay usable when the ribbon is
  // turned off, while every other rule gives false then.
  if (layout.Rule == R::OnlineResource) return true;
  if (!c.RibbonEnabled) return false;
  // Idle means neither walking nor interrupted: with Walking false and Interrupted true, Idle and
  // IdleAndSites give false while NotWalking still gives true.
  const bool idle = !c.Walking && !c.Interrupted;
  switch (layout.Rule) {
    case R::Always: return true;
    case R::NotWalking: return !c.Walking;
    case R::Idle: return idle;
    // Exactly one selected site; none or two selected give false.
    case R::OneSelected: return c.SelectedSites == 1;
    case R::IdleAndSelection: return idle && c.SelectedSites > 0;
    case R::NotWalkingAndSelection: return !c.Walking && c.SelectedSites > 0;
    case R::IdleAndSites: return idle && c.Sites > 0;
    case R::Walking: return c.Walking;
    case R::NotWalkingAndSites: return !c.Walking && c.Sites > 0;
    // SelectedHasScannedPage counts only when exactly one site is selected.
    case R::OneSelectedWithPage: return c.SelectedSites == 1 && c.SelectedHasScannedPage;
    case R::SitesNotEmpty: return c.Sites > 0;
    case R::ImsNotEmpty: return c.Ims > 0;
    case R::OnlineResource: return true;
  }
  // Reached only for a Rule value outside the listed cases, which disables the action.
  return false;
}

// Two or more selected sites give 3097; one or none give 3031, the same id the DeleteSite entry
// lists first.
int DeleteSiteCaptionId(std::size_t selected) { return selected >= 2 ? 3097 : 3031; }

}  // namespace skimbolt::gui
