/*
 * Holds one constant row per TAction: the command's name, its caption and hint message ids, its
 * shortcut text, its enable rule and, on some view rows, a trailing flag. A compile-time check
 * ties each row's position to its enum value, so lookups index the array directly. RuleEnabled
 * turns a rule and a snapshot of the window's state (walking, interrupted, site counts, selection,
 * ribbon enabled) into an enabled flag, and DeleteSiteCaptionId picks the singular or plural
 * delete caption.
 */
#include "catalog/MessageIds.h"
#include "window/ActionTable.h"

#include <array>
#include <stdexcept>

namespace skimbolt::gui {

namespace {

using enum TAction;
using R = TEnableRule;

// Rows must follow TAction one for one, because the assertion below compares each row's Id with
// its position; a new action needs its row at the same place as its enumerator.
constexpr std::array<TActionEntry, kActionCount> kTable{{
    {NewSession, "NewSession", msg::NewSession, msg::NewSessionHint, "Ctrl+N", R::NotWalking},
    {OpenSession, "OpenSession", msg::OpenSession, msg::OpenSessionHint, "Ctrl+O", R::NotWalking},
    {AddSession, "AddSession", msg::AddSession, msg::AddSessionHint, "", R::NotWalking},
    {SaveSession, "SaveSession", msg::SaveSession, msg::SaveSessionHint, "Ctrl+S", R::NotWalking},
    {SaveSessionAs, "SaveSessionAs", msg::SaveSessionAs, msg::SaveSessionAsHint, "", R::Always},
    {DeleteMRU, "DeleteMRU", msg::PurgeRecentSessionsList, 0, "", R::Always},
    {Fermer, "Fermer", msg::QuitProduct, msg::QuitProductHint, "", R::Always},
    {AddSite, "AddSite", msg::AddSite, msg::AddSiteHint, "Ins", R::Idle},
    {EditSite, "EditSite", msg::EditSite, msg::EditSiteHint, "Ctrl+Ins", R::OneSelected},
    {DeleteSite, "DeleteSite", msg::DeleteSite, msg::DeleteSiteHint, "Del", R::IdleAndSelection},
    {Explore, "Explore", msg::ExploreSite, msg::ExploreSiteHint, "", R::OneSelected},
    {ExplorePage, "ExplorePage", msg::ExploreCurrentPage, 0, "", R::OneSelectedWithPage},
    {CutSite, "CutSite", msg::CutCommand, msg::CutWindowHint, "Ctrl+X", R::IdleAndSelection},
    {CopySite, "CopySite", msg::CopyCommand, msg::CopyWindowHint, "Ctrl+C", R::NotWalkingAndSelection},
    {PasteSite, "PasteSite", msg::PasteCommand, msg::PasteWindowHint, "Ctrl+V", R::Idle},
    {ReinjectSite, "ReinjectSite", msg::Reinject, msg::ReinjectHint, "Ctrl+R", R::NotWalkingAndSites},
    {SelectAll, "SelectAll", 0, 0, "Ctrl+A", R::Always},
    {SelectNone, "SelectNone", 0, 0, "Ctrl+U", R::Always},
    {SelecInvert, "SelecInvert", 0, 0, "Ctrl+I", R::Always},
    {Execute, "Execute", msg::Execute, msg::ExecuteHint, "Ctrl+E", R::IdleAndSites},
    {Stop, "Stop", msg::Stop, msg::StopHint, "Ctrl+H", R::Walking},
    {Option, "Option", msg::ProductOptions, msg::ProductOptionsHint, "Ctrl+T", R::NotWalking},
    {RWalkerExclusion, "RWalkerExclusion", msg::WalkExclusion, msg::WalkExclusionHint, "", R::NotWalking},
    {RWalkerinclusion, "RWalkerinclusion", msg::WalkInclusion, msg::WalkInclusionHint, "", R::NotWalking},
    {RScannerExclusion, "RScannerExclusion", msg::ScanExclusion, msg::ScanExclusionHint, "", R::NotWalking},
    {RScannerInclusion, "RScannerInclusion", msg::ScanInclusion, msg::ScanInclusionHint, "", R::NotWalking},
    {RMailExclusion, "RMailExclusion", msg::MailExclusion, msg::MailExclusionHint, "", R::NotWalking},
    {RMailInclusion, "RMailInclusion", msg::MailInclusion, msg::MailInclusionHint, "", R::NotWalking},
    {RIMExclusion, "RIMExclusion", msg::IMExclusion, msg::IMExclusionHint, "", R::NotWalking},
    {RIMInclusion, "RIMInclusion", msg::IMInclusion, msg::IMInclusionHint, "", R::NotWalking},
    {RURLExclusion, "RURLExclusion", msg::URLExclusion, msg::URLExclusionHint, "", R::NotWalking},
    {RURLInclusion, "RURLInclusion", msg::URLInclusion, msg::URLInclusionHint, "", R::NotWalking},
    {RBlackList, "RBlackList", msg::BlackList, msg::BlackListHint, "", R::NotWalking},
    {RRedirectFinder, "RRedirectFinder", msg::ScriptedLinksFinder, msg::ScriptedLinksFinderHint, "", R::NotWalking},
    {RRedirectCleaner, "RRedirectCleaner", msg::ScriptedLinksCleaner, msg::ScriptedLinksCleanerHint, "", R::NotWalking},
    {RMail, "RMail", msg::MailFinder, msg::MailFinderHint, "", R::NotWalking},
    {RMailCleaner, "RMailCleaner", msg::MailCleaner, msg::MailCleanerHint, "", R::NotWalking},
    {RDotFinder, "RDotFinder", msg::DotFinder, msg::DotFinderHint, "", R::NotWalking},
    {RAtFinder, "RAtFinder", msg::SignFinder, msg::SignFinderHint, "", R::NotWalking},
    {ExportSiteAsText, "ExportSiteAsText", msg::TextFormat, msg::SitesTextHint, "", R::SitesNotEmpty},
    {ExportSiteAsClipBoard, "ExportSiteAsClipBoard", msg::Clipboard, msg::ClipboardHint, "", R::SitesNotEmpty},
    {ExportSiteAsHTF, "ExportSiteAsHTF", msg::HybridTextFile, msg::HybridTextFileHint, "", R::SitesNotEmpty},
    {ExportSiteAsXLS, "ExportSiteAsXLS", msg::ExcelWorkbook, msg::ExcelWorkbookHint, "", R::SitesNotEmpty},
    {ExportSiteAsXML, "ExportSiteAsXML", msg::XMLFile, msg::XMLFileHint, "", R::SitesNotEmpty},
    {ExportMailAsSimpleXLS, "ExportMailAsSimpleXLS", msg::SimpleExcelWorkbook, msg::SimpleExcelWorkbookHint, "",
     R::ImsNotEmpty},
    {ExportMailAsText, "ExportMailAsText", msg::TextFormat, msg::ImsTextHint, "", R::ImsNotEmpty},
    {ExportMailAsClipBoard, "ExportMailAsClipBoard", msg::Clipboard, msg::PastableAnyApplicationOneIm, "",
     R::ImsNotEmpty},
    {ExportMailAsHTF, "ExportMailAsHTF", msg::HybridTextFile, msg::FileSeparatedValuesCsvPrn, "", R::ImsNotEmpty},
    {ExportMailAsXLS, "ExportMailAsXLS", msg::ExcelWorkbook, msg::ExcelWorkbookContainingCollected, "", R::ImsNotEmpty},
    {ExportMailAsXML, "ExportMailAsXML", msg::XMLFile, msg::SimpleXMLFileContainingCollected, "", R::ImsNotEmpty},
    {ImportSiteAsText, "ImportSiteAsText", msg::TextFile, msg::TextFileHint, "", R::Idle},
    {ShowLogForm, "ShowLogForm", 0, 0, "", R::Always, true},
    {ShowResultBox, "ShowResultBox", 0, 0, "", R::Always, true},
    {RefreshHigh, "RefreshHigh", msg::HighSpeed, 0, "", R::Always, true},
    {RefreshMedium, "RefreshMedium", msg::MediumSpeed, 0, "", R::Always, true},
    {RefreshLow, "RefreshLow", msg::LowSpeed, 0, "", R::Always, true},
    {ViewStyleIcon, "ViewStyleIcon", 0, 0, "", R::Always, true},
    {ViewStyleSmallIcon, "ViewStyleSmallIcon", 0, 0, "", R::Always, true},
    {ViewStyleList, "ViewStyleList", 0, 0, "", R::Always, true},
    {ViewStyleReport, "ViewStyleReport", 0, 0, "", R::Always, true},
    {Help, "Help", msg::OnlineHelp, msg::OnlineHelpHint, "F1", R::OnlineResource},
    {HomePage, "HomePage", msg::TarnwickWebsite, msg::TarnwickWebsiteHint, "", R::OnlineResource},
    {Support, "Support", msg::TarnwickSupport, msg::TarnwickSupportHint, "", R::OnlineResource},
    {Solutions, "Solutions", msg::TarnwickSolutions, msg::TarnwickSolutionsHint, "", R::OnlineResource},
    {CLUF, "CLUF", msg::LicenceAgreement, msg::LicenceAgreementHint, "", R::OnlineResource},
    {Update, "Update", msg::OnlineUpdate, msg::OnlineUpdateHint, "", R::NotWalking},
    {WhatsNew, "WhatsNew", msg::WhatsNewCommand, msg::WhatsNewWindowHint, "", R::Always},
    {About, "About", msg::AboutCommand, msg::AboutWindowHint, "", R::Always},
}};

// Runs at compile time. Example: if the RefreshHigh and RefreshMedium rows were swapped, the row
// at RefreshHigh's position would hold RefreshMedium's Id, the function would return false and the
// build would stop.
constexpr bool TableInOrder() {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].Id) != i) return false;
  return true;
}
static_assert(TableInOrder(), "the action table follows the order of TAction");

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const TActionEntry> ActionTable() { return kTable; }

// at() throws std::out_of_range for a value cast from outside 0..kActionCount-1.
const TActionEntry &ActionSpec(TAction action) { return kTable.at(static_cast<std::size_t>(action)); }

// Only the entry's rule is used.
bool ActionEnabled(const TActionEntry &layout, const TActionContext &c) { return RuleEnabled(layout.Rule, c); }

bool RuleEnabled(TEnableRule rule, const TActionContext &c) {
  // Checked before the ribbon flag, so help, website and licence commands stay usable while the
  // ribbon is disabled; every other rule gives false then.
  if (rule == R::OnlineResource) return true;
  if (!c.RibbonEnabled) return false;
  // Idle is stricter than not walking. Example: with Walking false and Interrupted true, Option
  // (NotWalking) is enabled but AddSite (Idle) is not.
  const bool idle = !c.Walking && !c.Interrupted;
  switch (rule) {
    case R::Always: return true;
    case R::NotWalking: return !c.Walking;
    case R::Idle: return idle;
    // Ignores walking: EditSite and Explore stay enabled during a walk while exactly one site is
    // selected.
    case R::OneSelected: return c.SelectedSites == 1;
    case R::IdleAndSelection: return idle && c.SelectedSites > 0;
    case R::NotWalkingAndSelection: return !c.Walking && c.SelectedSites > 0;
    case R::IdleAndSites: return idle && c.Sites > 0;
    // Only Stop uses this rule, so it is the one command enabled only during a walk.
    case R::Walking: return c.Walking;
    case R::NotWalkingAndSites: return !c.Walking && c.Sites > 0;
    case R::OneSelectedWithPage: return c.SelectedSites == 1 && c.SelectedHasScannedPage;
    case R::SitesNotEmpty: return c.Sites > 0;
    case R::ImsNotEmpty: return c.Ims > 0;
    // Never reached because of the early return above; it keeps every enumerator covered in the
    // switch.
    case R::OnlineResource: return true;
  }
  // Reached only for a rule value outside the enum.
  return false;
}

// Zero or one selected site gives the singular caption, two or more the plural one.
int DeleteSiteCaptionId(std::size_t selected) { return selected >= 2 ? msg::DeleteSites : msg::DeleteSite; }

}  // namespace skimbolt::gui
