// The task dialog, the alert rule, the action table's enabling rules and the
// site settings dialog, on real widgets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "adapters/AlertRule.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "dialogs/SiteDialog.h"
#include "dialogs/TaskDialog.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "ModalScript.h"
#include "window/ActionTable.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;

namespace {

// Each case builds a dialog with Yes and No buttons and three command links, and the script clicks
// one named control. Execute must return that control's code. Link ids count up from 100 in the
// order the links are added, so the third AddCommandLink gives 102.
TEST(TaskDialog, ButtonsLinksAndProgressReturnTheirCodes) {
  struct TCase {
    const char *click;
    int expected;
  };
  for (const TCase &c : {TCase{"TaskButton6", kTaskYes}, TCase{"TaskButton7", kTaskNo}, TCase{"CommandLink100", 100},
                         TCase{"CommandLink101", 101}, TCase{"CommandLink102", 102}}) {
    // A new dialog for each case keeps one case's click from reaching the next Execute.
    TTaskDialog dialog;
    dialog.SetButtons({kTaskYes, kTaskNo});
    // The first link's text holds a line break, and its id still follows the add order.
    EXPECT_EQ(dialog.AddCommandLink(QStringLiteral("first\nnote")), 100);
    EXPECT_EQ(dialog.AddCommandLink(QStringLiteral("second")), 101);
    EXPECT_EQ(dialog.AddCommandLink(QStringLiteral("third")), 102);
    // The step queued with Then runs on the dialog while Execute blocks in its modal loop.
    TModalScript script;
    script.Then([&](QWidget &d) { Click(d, c.click); });
    EXPECT_EQ(dialog.Execute(), c.expected) << c.click;
  }
  // Escape (closing) answers Cancel; the progress bar closes the dialog at 101.
  TTaskDialog closing;
  TModalScript script;
  // reject is the path QDialog takes on Escape, and Execute turns it into kTaskCancel.
  script.Then([](QWidget &d) { static_cast<QDialog &>(d).reject(); });
  EXPECT_EQ(closing.Execute(), kTaskCancel);
  TTaskDialog progress;
  // With no buttons, only the progress value can end this dialog.
  progress.SetProgressVisible(true);
  progress.SetButtons({});
  // The timer uses the dialog as its context, so it fires inside the event loop that Execute runs.
  // The first value, 50, must leave the dialog open.
  QTimer::singleShot(50, &progress, [&] {
    progress.SetProgress(50);
    progress.SetProgress(kTaskProgressDone);
  });
  EXPECT_EQ(progress.Execute(), kTaskProgressDone);
}

// DialogText turns the catalog's escaped line breaks into real ones. The content label must show
// the real break and never the two-character escape.
TEST(TaskDialog, ContentLineBreaksAndTheCommandLinkNote) {
  SetCurrentLanguage(kEnglish);
  TTaskDialog dialog;
  // The three numbers fill the text's placeholders. Only the line breaks are checked here.
  dialog.SetContent(DialogText(3090, {2, 5, 7}));
  const QString shown = dialog.findChild<QLabel *>(QStringLiteral("TaskContent"))->text();
  EXPECT_FALSE(shown.contains(QStringLiteral("\\n")));
  EXPECT_TRUE(shown.contains(QLatin1Char('\n')));
  dialog.AddCommandLink(DialogText(5064));
  auto *link = dialog.findChild<QAbstractButton *>(QStringLiteral("CommandLink100"));
  ASSERT_NE(link, nullptr);
  // The link's visible caption must be a single line, and it still carries a non-empty accessible
  // name.
  EXPECT_FALSE(link->text().contains(QLatin1Char('\n')));
  EXPECT_FALSE(link->accessibleName().isEmpty());
}

// Each row gives the master switch, whether the verification box gets checked, the button clicked,
// the store rule, and the expected state of the alert option and of the box afterwards. The option
// is cleared only when the box is checked and the answer fits the rule: Yes alone for OnYesOnly,
// any answer for Always.
TEST(AlertRule, CheckBoxAnswersAndTheMasterSwitch) {
  struct TCase {
    bool checkForAlert;
    bool check;
    int answer;  // button clicked
    TAlertStore store;
    // Expected value of the AlertOnDeletion option after ShowAlert returns.
    bool optionAfter;
    // Expected visibility of the verification box. It follows CheckForAlert.
    bool boxShown;
  };
  const TCase cases[] = {
      {true, true, kTaskYes, TAlertStore::OnYesOnly, false, true},   // Yes with the box: silenced
      {true, true, kTaskNo, TAlertStore::OnYesOnly, true, true},     // No with the box: asks again
      {true, true, kTaskNo, TAlertStore::Always, false, true},       // any answer counts
      {true, false, kTaskYes, TAlertStore::OnYesOnly, true, true},   // box left alone
      {false, false, kTaskYes, TAlertStore::OnYesOnly, true, false}, // no box, option untouched
  };
  for (const TCase &c : cases) {
    auto options = TOptions::CreateDefaults();
    // The master switch decides whether the box is offered at all (last row).
    options->SetParameter("CheckForAlert", c.checkForAlert);
    // The alert itself is on, so the dialog appears in every row. The off case follows the loop.
    options->SetParameter("AlertOnDeletion", true);
    TTaskDialog dialog;
    dialog.SetButtons({kTaskYes, kTaskNo});
    bool boxShown = false;
    TModalScript script;
    script.Then([&](QWidget &d) {
      auto *box = d.findChild<QCheckBox *>(QStringLiteral("TaskVerification"));
      // Visibility is read before the click, because the click ends the modal loop.
      boxShown = box->isVisible();
      if (c.check) box->setChecked(true);
      Click(d, c.answer == kTaskYes ? "TaskButton6" : "TaskButton7");
    });
    // ShowAlert returns the button that was clicked, whatever happens to the option.
    EXPECT_EQ(ShowAlert(*options, "AlertOnDeletion", dialog, 63, kTaskYes, c.store), c.answer);
    EXPECT_EQ(options->GetBool("AlertOnDeletion"), c.optionAfter);
    EXPECT_EQ(boxShown, c.boxShown);
  }
  // An alert that is off shows nothing and counts as confirmed.
  auto options = TOptions::CreateDefaults();
  options->SetParameter("AlertOnDeletion", false);
  TTaskDialog dialog;
  TModalScript script;
  // No dialog is shown, and the passed kTaskYes comes back as the answer.
  EXPECT_EQ(ShowAlert(*options, "AlertOnDeletion", dialog, 63, kTaskYes), kTaskYes);
  // Seen lists the widgets the script met, so an empty list shows that no modal window opened.
  EXPECT_TRUE(script.Seen().empty());
}

// Four phases come from idle by changing one field each: walking sets Walking, stopping is walking
// with the ribbon disabled, and interrupted is idle with Interrupted set. Each row states whether
// the action is enabled in each phase. For example, Stop is enabled only while walking, and Help
// is enabled in all four.
TEST(ActionTable, EnablingRulesOfEachPhase) {
  TActionContext idle{false, false, true, 1, 2, 3, true};
  TActionContext walking = idle;
  walking.Walking = true;
  TActionContext stopping = walking;
  stopping.RibbonEnabled = false;
  TActionContext interrupted = idle;
  interrupted.Interrupted = true;
  struct TRow {
    TAction action;
    bool idle, walking, stopping, interrupted;
  };
  const TRow rows[] = {
      {TAction::Execute, true, false, false, false},     {TAction::Stop, false, true, false, false},
      {TAction::AddSite, true, false, false, false},     {TAction::PasteSite, true, false, false, false},
      {TAction::CutSite, true, false, false, false},     {TAction::DeleteSite, true, false, false, false},
      {TAction::CopySite, true, false, false, true},     {TAction::EditSite, true, true, false, true},
      {TAction::SaveSessionAs, true, true, false, true}, {TAction::NewSession, true, false, false, true},
      {TAction::Option, true, false, false, true},       {TAction::Help, true, true, true, true},
      {TAction::CLUF, true, true, true, true},           {TAction::About, true, true, false, true},
      {TAction::ImportSiteAsText, true, false, false, false},
  };
  for (const TRow &r : rows) {
    // ActionSpec gives the action's table entry, and its Name labels any failing expectation.
    const TActionEntry &layout = ActionSpec(r.action);
    EXPECT_EQ(ActionEnabled(layout, idle), r.idle) << layout.Name;
    EXPECT_EQ(ActionEnabled(layout, walking), r.walking) << layout.Name;
    EXPECT_EQ(ActionEnabled(layout, stopping), r.stopping) << layout.Name;
    EXPECT_EQ(ActionEnabled(layout, interrupted), r.interrupted) << layout.Name;
  }
  // The page-exploring action needs the selected site to have a scanned page, even when idle.
  TActionContext noPage = idle;
  noPage.SelectedHasScannedPage = false;
  EXPECT_FALSE(ActionEnabled(ActionSpec(TAction::ExplorePage), noPage));
  TActionContext empty = idle;
  empty.Sites = 0;
  // Execute needs at least one site, so Sites set to zero disables it in the idle phase.
  EXPECT_FALSE(ActionEnabled(ActionSpec(TAction::Execute), empty));
  // The delete caption id depends on the count passed: 1 gives 3031 and 2 gives 3097.
  EXPECT_EQ(DeleteSiteCaptionId(1), 3031);
  EXPECT_EQ(DeleteSiteCaptionId(2), 3097);
}

// SliderSteps picks a tick frequency and page step from the slider's maximum. The cases sit on
// both sides of each boundary: 10 gives 1 and 1, but 11 gives 10 and 2; 100 gives 10 and 2, but
// 101 gives 100 and 5. Above 1000000 it falls back to 1 and 1.
TEST(SiteDialog, SliderSteps) {
  struct TCase {
    int maximum, tick, page;
  };
  for (const TCase &c : {TCase{10, 1, 1}, TCase{11, 10, 2}, TCase{100, 10, 2}, TCase{101, 100, 5},
                         TCase{10000, 1000, 10}, TCase{100000, 10000, 20}, TCase{1000000, 100000, 50},
                         TCase{1000001, 1, 1}}) {
    EXPECT_EQ(SliderSteps(c.maximum).TickFrequency, c.tick) << c.maximum;
    EXPECT_EQ(SliderSteps(c.maximum).PageStep, c.page) << c.maximum;
  }
}

TEST(SiteDialog, LimitsAreClampedAndEveryFieldIsWrittenBack) {
  SetCurrentLanguage(kEnglish);
  auto options = TOptions::CreateDefaults();
  // The allowed maximum of 100 is the ceiling, and the snapshot's 150 exceeds it.
  options->SetParameter("WalkerAllowedMaxPage", std::int32_t{100});
  auto caps = CreateCapabilities(*options);
  caps->WalkerDefaultMaxPage = 150;
  caps->AgentHandleRedirects = true;
  // The true argument means TLS is available. The noTls dialog below passes false.
  TSiteDialog dialog(nullptr, *caps, QStringLiteral("http://127.0.0.5/"), TSiteDialogMode::Edit, *options, true,
                     Caption(3032));
  // Shown clamped at once (the snapshot itself is changed).
  EXPECT_EQ(caps->WalkerDefaultMaxPage, 100);
  TModalScript script;
  script.Then([](QWidget &d) {
    // The slider shows the clamped 100, not the snapshot's 150.
    EXPECT_EQ(d.findChild<QSlider *>(QStringLiteral("TrackBar4"))->value(), 100);
    auto *redirects = d.findChild<QCheckBox *>(QStringLiteral("CHandleRedirects"));
    auto *rebounds = d.findChild<QSpinBox *>(QStringLiteral("CRebounds"));
    // Unchecking redirects must disable the rebound count.
    redirects->setChecked(false);
    EXPECT_FALSE(rebounds->isEnabled());  // follows its check box
    rebounds->setValue(7);
    // TrackBar1 at 0 comes back as WalkerDefaultDepthSite 0.
    d.findChild<QSlider *>(QStringLiteral("TrackBar1"))->setValue(0);
    d.findChild<QCheckBox *>(QStringLiteral("CHandleXML"))->setChecked(true);
    // The edited address becomes Url() once OK is clicked.
    d.findChild<QComboBox *>(QStringLiteral("URLValue"))->setEditText(QStringLiteral("http://127.0.0.6/x"));
    Click(d, "OKButton");
  });
  // Execute returns true only for OK. The Cancel test below expects false.
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Url(), QStringLiteral("http://127.0.0.6/x"));
  EXPECT_FALSE(caps->AgentHandleRedirects);
  EXPECT_EQ(caps->AgentMaxRedirects, 7);  // written back although disabled
  EXPECT_EQ(caps->WalkerDefaultDepthSite, 0);
  EXPECT_TRUE(caps->AgentHandleXML);
  EXPECT_EQ(caps->WalkerDefaultMaxPage, 100);
}

TEST(SiteDialog, CancelLeavesTheSnapshotAndReadOnlyDisablesEverything) {
  SetCurrentLanguage(kEnglish);
  auto options = TOptions::CreateDefaults();
  auto caps = CreateCapabilities(*options);
  // The clone is taken before any dialog exists, because the dialog edits the snapshot in place.
  const auto before = CloneCapabilities(*caps);
  {
    TSiteDialog dialog(nullptr, *caps, QStringLiteral("http://127.0.0.5/"), TSiteDialogMode::Edit, *options, true, Caption(3032));
    TModalScript script;
    script.Then([](QWidget &d) {
      // A changed widget that must not reach the snapshot, because Cancel writes nothing back.
      d.findChild<QCheckBox *>(QStringLiteral("CHandleXML"))->toggle();
      Click(d, "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    // The whole snapshot is compared, not just the toggled field.
    EXPECT_TRUE(*caps == *before);
  }
  // In read-only mode the title ends with the read-only label, and every check box, OK and the
  // address box are disabled.
  TSiteDialog readOnly(nullptr, *caps, QStringLiteral("http://127.0.0.5/"), TSiteDialogMode::ReadOnly, *options, true, Caption(3032));
  EXPECT_TRUE(readOnly.windowTitle().endsWith(Label(413)));
  for (QCheckBox *box : readOnly.findChildren<QCheckBox *>()) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  EXPECT_FALSE(readOnly.findChild<QAbstractButton *>(QStringLiteral("OKButton"))->isEnabled());
  EXPECT_FALSE(readOnly.findChild<QComboBox *>(QStringLiteral("URLValue"))->isEnabled());
  // Without TLS the secure-sites box cannot be checked.
  TSiteDialog noTls(nullptr, *caps, QStringLiteral("http://127.0.0.5/"), TSiteDialogMode::Add, *options, false, Caption(3011));
  // Add mode with TLS unavailable disables the secure-sites box even though nothing else is
  // read-only.
  EXPECT_FALSE(noTls.findChild<QCheckBox *>(QStringLiteral("CHandleSSL"))->isEnabled());
}

}  // namespace

namespace {

// AccessibleText drops a single & mnemonic marker, turns && into &, and trims spaces. For "a&&&b",
// && becomes & and the marker in &b is dropped, which gives "a&b". An empty caption stays empty.
TEST(GuiText, MnemonicsEscapesAndLineBreaks) {
  struct TCase {
    const char *caption;
    const char *accessible;
  };
  for (const TCase &c : {TCase{"&Yes", "Yes"}, TCase{"Building && exporting...", "Building & exporting..."},
                         TCase{"a&&&b", "a&b"}, TCase{"  plain  ", "plain"}, TCase{"", ""}}) {
    EXPECT_EQ(AccessibleText(QString::fromUtf8(c.caption)), QString::fromUtf8(c.accessible)) << c.caption;
  }
  // On raw text, DialogText turns the backslash-n escape into a line break and && into &.
  EXPECT_EQ(DialogText(std::string_view("one\\ntwo && three")), QStringLiteral("one\ntwo & three"));
  // Labels never keep the escape; captions keep it for the toolkit.
  SetCurrentLanguage(kEnglish);
  // Label collapses every && of the catalog text, while Caption keeps it, so the toolkit draws a
  // literal & and not a mnemonic.
  EXPECT_EQ(Label(612), ToQ(GetCatalogText(612)).replace(QStringLiteral("&&"), QStringLiteral("&")));
  EXPECT_TRUE(Caption(612).contains(QStringLiteral("&&")));
}

}  // namespace

#include <QTreeWidget>

#include "dialogs/WhatsNewBox.h"

namespace {

// The same four entries appear as four top-level rows in the flat view and as children of three
// groups in the grouped view. In the flat view, the kind column holds no | separator and the
// release column of the first row reads 0.1. The first group's title is Label(710).
TEST(WhatsNewBox, EntriesSplitInKindReleaseAndTextGroupedOrNot) {
  SetCurrentLanguage(kEnglish);
  TWhatsNewBox flat(nullptr, false);
  QTreeWidget *list = flat.Entries();
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("0.1"));
  EXPECT_FALSE(list->topLevelItem(0)->text(0).contains(QLatin1Char('|')));
  TWhatsNewBox grouped(nullptr, true);
  list = grouped.Entries();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(0), Label(710));
  EXPECT_EQ(list->topLevelItem(0)->childCount() + list->topLevelItem(1)->childCount() + list->topLevelItem(2)->childCount(), 4);
}

}  // namespace
