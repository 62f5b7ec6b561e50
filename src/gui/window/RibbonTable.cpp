/*
 * Holds the whole ribbon and application menu as constant data built at compile time. Small
 * constexpr helpers fill in each kind of ribbon item. Item arrays are grouped into per-tab group
 * entries through spans, and the application menu nests commands, titled sections and sub-menus in
 * the same way. Three accessors hand out views of these static tables, which stay valid for the
 * life of the program.
 */
#include "window/RibbonTable.h"

#include "catalog/MessageIds.h"

namespace skimbolt::gui {

namespace {

using enum TAction;
using K = TRibbonItemKind;

// Kinds that run no command (Label, Picker, Column) leave NewSession as a filler in Command, which
// the builder reads only for buttons and drop-downs.
constexpr TRibbonItem Large(TAction command) { return {K::Large, command}; }
constexpr TRibbonItem Small(TAction command) { return {K::Small, command}; }
constexpr TRibbonItem Label(TMessageId text) { return {K::Label, NewSession, text}; }
constexpr TRibbonItem Column() { return {K::NewColumn}; }
// A drop-down shows the icon of its first command and lists both commands in its menu.
constexpr TRibbonItem DropDown(TMessageId caption, TAction first, TAction second) {
  return {K::DropDown, first, caption, {first, second}};
}
// The item keeps a pointer to the picker, so only pickers with static storage, such as the ones
// below, may be passed in.
constexpr TRibbonItem Picker(TMessageId label, const TRibbonPicker &picker) {
  return {K::Picker, NewSession, label, {}, &picker};
}

constexpr std::array<TRibbonTabEntry, kRibbonTabCount> kTabs{{
    {TRibbonTab::Home, msg::Home},
    {TRibbonTab::Settings, msg::Settings},
    {TRibbonTab::Tools, msg::Tools},
}};

// Each picker names the option it edits, the captions for that option's values 0, 1 and 2 in
// order, and the object name of its combo box.
constexpr TRibbonPicker kLinksPicker{
    "ScannerLinkIEMode", {msg::AllPages, msg::OnlyPagesMatchInclusion, msg::OnlyPagesDontMatch}, "LinksSearching"};
constexpr TRibbonPicker kScanPicker{
    "ScannerMailIEMode", {msg::AllPages, msg::OnlyPagesMatchInclusion, msg::OnlyPagesDontMatch}, "MailsSearching"};
constexpr TRibbonPicker kImPicker{
    "FinderIMIEMode", {msg::AllIMs, msg::OnlyIMsMatchInclusion, msg::OnlyIMsDontMatch}, "IMCollecting"};

constexpr TRibbonItem kSites[] = {Large(AddSite), Small(EditSite), Small(DeleteSite), Small(Explore)};
constexpr TRibbonItem kControls[] = {Large(Execute), Large(Stop)};
constexpr TRibbonItem kClipboard[] = {Large(PasteSite), Small(CutSite), Small(CopySite), Small(ReinjectSite)};
constexpr TRibbonItem kMiscOptions[] = {Large(Option), Small(RBlackList),
                                        DropDown(msg::ScriptedLinks, RRedirectFinder, RRedirectCleaner)};
// Each column here holds a label with two small buttons, then a column with the picker that the
// same label names. One such pair serves link searching and one serves identifier searching.
constexpr TRibbonItem kAnalyzeOptions[] = {
    Label(msg::LinksSearchingLabel), Small(RWalkerExclusion), Small(RWalkerinclusion), Column(),
    Picker(msg::LinksSearchingLabel, kLinksPicker), Column(),
    Label(msg::ImSearchingLabel), Small(RScannerExclusion), Small(RScannerInclusion), Column(),
    Picker(msg::ImSearchingLabel, kScanPicker)};
constexpr TRibbonItem kImOptions[] = {Label(msg::ImCollectingLabel), Small(RIMExclusion), Small(RIMInclusion), Column(),
                                      Picker(msg::ImCollectingLabel, kImPicker)};
constexpr TRibbonItem kProduct[] = {Large(Update), Small(WhatsNew), Small(About)};
constexpr TRibbonItem kLicence[] = {Large(CLUF)};
constexpr TRibbonItem kOnline[] = {Large(Help), Small(HomePage), Small(Support), Small(Solutions)};

// The options pages the caption buttons open: scanning (10) and IM collecting (14).
constexpr int kScanningPage = 10, kCollectingPage = 14;

// Groups appear in the order listed, placed on their tab by the Tab field. Only the two options
// groups carry a caption button with its options page and object name. The zero caption of the
// Tools product group stands for the product's name.
constexpr TRibbonGroupEntry kGroups[] = {
    {TRibbonTab::Home, msg::SitesManagement, kSites},
    {TRibbonTab::Home, msg::Controls, kControls},
    {TRibbonTab::Home, msg::ClipBoard, kClipboard},
    {TRibbonTab::Settings, msg::MiscOptions, kMiscOptions},
    {TRibbonTab::Settings, msg::AnalyzeOptions, kAnalyzeOptions, kScanningPage, "AnalyzeOptionsButton"},
    {TRibbonTab::Settings, msg::CollectingOptionsIMs, kImOptions, kCollectingPage, "IMOptionsButton"},
    {TRibbonTab::Tools, 0, kProduct},
    {TRibbonTab::Tools, msg::Licence, kLicence},
    {TRibbonTab::Tools, msg::OnlineResources, kOnline},
};

constexpr TAction kMenuCommands[] = {NewSession, SaveSession, SaveSessionAs, OpenSession, AddSession};
constexpr TAction kSiteExports[] = {ExportSiteAsText, ExportSiteAsClipBoard};
constexpr TAction kSiteReportExports[] = {ExportSiteAsHTF, ExportSiteAsXLS, ExportSiteAsXML};
constexpr TAction kSiteImports[] = {ImportSiteAsText};
constexpr TAction kImExports[] = {ExportMailAsSimpleXLS, ExportMailAsText, ExportMailAsClipBoard};
constexpr TAction kImReportExports[] = {ExportMailAsHTF, ExportMailAsXLS, ExportMailAsXML};
constexpr TRibbonMenuSection kExportSitesSections[] = {{msg::FormatSitesExporting, kSiteExports},
                                                       {msg::FormatSitesReportExporting, kSiteReportExports}};
constexpr TRibbonMenuSection kImportSitesSections[] = {{msg::SitesImportingSource, kSiteImports}};
constexpr TRibbonMenuSection kExportImsSections[] = {{msg::FormatImsExporting, kImExports},
                                                     {msg::FormatImsReportExporting, kImReportExports}};
// Each sub-menu button shows the icon of its named command and is enabled by its rule. For
// example, exporting identifiers needs a non-empty identifier list, and importing sites needs the
// program to be idle.
constexpr TRibbonSubMenu kSubMenus[] = {
    {msg::ExportSites, ExportSiteAsText, TEnableRule::SitesNotEmpty, kExportSitesSections},
    {msg::ImportSites, ImportSiteAsText, TEnableRule::Idle, kImportSitesSections},
    {msg::ExportImsMenu, ExportMailAsText, TEnableRule::ImsNotEmpty, kExportImsSections},
};
constexpr TAction kBottomCommands[] = {DeleteMRU, Fermer};
// The quick-access toolbar repeats three of the menu's commands, left to right.
constexpr TAction kQuickAccess[] = {NewSession, SaveSession, OpenSession};
constexpr TApplicationMenuLayout kApplicationMenu{kMenuCommands, kSubMenus, kBottomCommands, kQuickAccess};

}  // namespace

// The spans and the reference point into the namespace's constant tables, so callers may keep
// them.
std::span<const TRibbonTabEntry> RibbonTabs() { return kTabs; }
std::span<const TRibbonGroupEntry> RibbonGroups() { return kGroups; }
const TApplicationMenuLayout &ApplicationMenuLayout() { return kApplicationMenu; }

}  // namespace skimbolt::gui
