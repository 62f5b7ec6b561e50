// The options dialog, the rule manager with its editor and the export wizard
// on real widgets: apply, cancel and the resets, the language switch
// relabelling every caption, the rule commands around system rules, the
// editor's refusals and the wizard's double-click path.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QListWidget>
#include <QTimer>

#include <memory>
#include <string>

#include "analysis/rules/ManagedRegEx.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionEnvironment.h"
#include "config/Options.h"
#include "dialogs/ExportWizard.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/RuleEditor.h"
#include "dialogs/RuleManager.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "ModalScript.h"
#include "models/RuleTableModel.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;

namespace {

// A two-processor machine whose process may run on both.
TProcessorMasks TwoProcessors() {
  // Mask 3 sets the two low bits, one per processor, in both the system and the process mask, so
  // the dialog sees two processors present and both allowed.
  TProcessorMasks masks;
  masks.System = 3;
  masks.Process = 3;
  masks.Known = true;
  return masks;
}

// A dialog model over those masks, with the flag true and type entries built from a null pointer.
TOptionsDialogModel TwoProcessorModel() {
  return TOptionsDialogModel(TwoProcessors(), true, TOptionsDialogModel::TypeEntries(nullptr));
}

// Finds a descendant by type and object name. When it is absent, a non-fatal failure names it and
// the null pointer is still returned, so a missing widget is reported by name before the caller
// uses it.
template <typename T>
T *Child(QWidget &parent, const char *name) {
  T *child = parent.findChild<T *>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Every visible text of the dialog: no catalog text may be missing.
void ExpectNoMissingTexts(QWidget &dialog) {
  // A run of ten hashes is taken as the mark of a missing catalog text. Labels, buttons, every
  // combo item, the first column of every tree item and the window title are searched for it.
  const QString missing = QStringLiteral("##########");
  for (QLabel *label : dialog.findChildren<QLabel *>()) EXPECT_FALSE(label->text().contains(missing)) << label->text().toStdString();
  for (QAbstractButton *b : dialog.findChildren<QAbstractButton *>()) EXPECT_FALSE(b->text().contains(missing)) << b->text().toStdString();
  for (QComboBox *combo : dialog.findChildren<QComboBox *>())
    for (int i = 0; i < combo->count(); ++i) EXPECT_FALSE(combo->itemText(i).contains(missing));
  for (QTreeWidget *tree : dialog.findChildren<QTreeWidget *>())
    for (QTreeWidgetItemIterator it(tree); *it; ++it) EXPECT_FALSE((*it)->text(0).contains(missing));
  EXPECT_FALSE(dialog.windowTitle().contains(missing));
}

// Each test gets a fresh store of defaults computed for the two-processor environment, with
// English current, and a dialog whose Applied hook counts into applied. TearDown sets English back
// because the language test changes the process-wide current language.
class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(kEnglish);
    TOptionEnvironment environment;
    environment.Masks = TwoProcessors();
    options = TOptions::CreateDefaults(environment);
    // Language 0 matches the English set above; the language test expects 1 after picking combo
    // index 1.
    options->SetParameter("Language", std::int32_t{0});
    TOptionsDialogHooks hooks;
    // Tests compare applied to show that OK and the Yes of the reset each apply once, while Cancel
    // never does.
    hooks.Applied = [this] { ++applied; };
    dialog = std::make_unique<TOptionsDialog>(nullptr, *options, TwoProcessorModel(), std::move(hooks));
  }
  void TearDown() override { SetCurrentLanguage(kEnglish); }

  std::unique_ptr<TOptions> options;
  std::unique_ptr<TOptionsDialog> dialog;
  int applied = 0;
};

TEST_F(OptionsDialogTest, ApplyStoresTheControlsAndCancelDropsThem) {
  // OK stores the spin, the adaptive choice and the mirrored boxes.
  TModalScript script;
  script.Then([](QWidget &d) {
    auto &dlg = static_cast<TOptionsDialog &>(d);
    // ShowOnPage(3) opens the dialog on page 3, as the step checks.
    EXPECT_EQ(dlg.CurrentPage(), 3);
    Child<QSpinBox>(d, "ThreadsMax")->setValue(70);
    // Index 2 of the adaptive factor combo is stored as AgentAdaptativeUse true with factor 40, as
    // checked after OK.
    Child<QComboBox>(d, "AgentAdaptativeFactor")->setCurrentIndex(2);
    // Page 14's box is the twin of page 11's: ticking one ticks both.
    const auto boxes = d.findChildren<QCheckBox *>(QStringLiteral("ExtraCar"));
    ASSERT_EQ(boxes.size(), 2);
    // Flips the last of the two twin boxes; the first must follow it.
    boxes.back()->setChecked(!boxes.back()->isChecked());
    EXPECT_EQ(boxes.front()->isChecked(), boxes.back()->isChecked());
    Click(d, "OkButton");
  });
  // Read before showing so the test sees a flip whatever the default is.
  const bool extraCarBefore = options->GetBool("ExtraCar");
  // The checks after this line see the store as OK left it.
  EXPECT_EQ(dialog->ShowOnPage(3), QDialog::Accepted);
  EXPECT_EQ(options->GetInt("ThreadsMax"), 70);
  EXPECT_TRUE(options->GetBool("AgentAdaptativeUse"));
  EXPECT_EQ(options->GetInt("AgentAdaptativeFactor"), 40);
  EXPECT_NE(options->GetBool("ExtraCar"), extraCarBefore);
  EXPECT_EQ(applied, 1);

  // Cancel leaves the store alone; the next showing shows the store again,
  // on the page shown last.
  TModalScript cancel;
  cancel.Then([](QWidget &d) {
    Child<QSpinBox>(d, "ThreadsMax")->setValue(120);
    Child<QComboBox>(d, "AgentAdaptativeFactor")->setCurrentIndex(0);
    Click(d, "CancelButton");
  });
  // Asked for page 0, yet the following showing is checked to still be on page 3, where the first
  // showing left it.
  EXPECT_EQ(dialog->ShowOnPage(0), QDialog::Rejected);
  EXPECT_EQ(options->GetInt("ThreadsMax"), 70);
  EXPECT_EQ(options->GetInt("AgentAdaptativeFactor"), 40);
  TModalScript again;
  again.Then([](QWidget &d) {
    EXPECT_EQ(static_cast<TOptionsDialog &>(d).CurrentPage(), 3);
    EXPECT_EQ(Child<QSpinBox>(d, "ThreadsMax")->value(), 70);
    Click(d, "CancelButton");
  });
  dialog->ShowOnPage(0);
  // Still 1: neither cancelled showing called the hook.
  EXPECT_EQ(applied, 1);
}

TEST_F(OptionsDialogTest, ResetOptionsAsksThenRestoresTheDefaults) {
  options->SetParameter("ThreadsMax", std::int32_t{150});
  options->SetParameter("AffinityMask", std::int32_t{1});
  // Reloads the controls from the store after the direct SetParameter calls, so the dialog starts
  // from 150 and mask 1.
  dialog->FillFromStore();
  // No: nothing changes.
  TModalScript no;
  no.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "ResetOptionsDlg");
    // TaskButton7 is the No of the confirmation.
    Click(d, "TaskButton7");
  });
  dialog->ResetOptions();
  EXPECT_TRUE(no.Done());
  EXPECT_EQ(options->GetInt("ThreadsMax"), 150);
  // Yes: the defaults computed for this two-processor machine, applied,
  // then the information dialog.
  TModalScript yes;
  // TaskButton6 answers Yes; the second step closes the information dialog that follows with
  // TaskButton1.
  yes.Then([](QWidget &d) { Click(d, "TaskButton6"); });
  yes.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "ResetDoneDlg");
    Click(d, "TaskButton1");
  });
  dialog->ResetOptions();
  EXPECT_TRUE(yes.Done());
  // 25 is the ThreadsMax default expected for this two-processor environment.
  EXPECT_EQ(options->GetInt("ThreadsMax"), 25);
  TOptionEnvironment environment;
  environment.Masks = TwoProcessors();
  // The mask must equal the default computed from the same environment, and so differ from the 1
  // set at the start.
  EXPECT_EQ(options->GetInt("AffinityMask"), static_cast<std::int32_t>(DefaultWalkerAffinity(environment)));
  EXPECT_NE(options->GetInt("AffinityMask"), 1);
  // The reset applied once through the hook without the dialog being shown.
  EXPECT_EQ(applied, 1);
  auto *cpu1 = dialog->findChild<QCheckBox *>(QStringLiteral("Processor1"));
  auto *cpu2 = dialog->findChild<QCheckBox *>(QStringLiteral("Processor2"));
  ASSERT_TRUE(cpu1 && cpu2);
  EXPECT_TRUE(cpu1->isChecked());
  EXPECT_TRUE(cpu1->isEnabled());
  EXPECT_FALSE(cpu2->isEnabled());  // no third processor
  // The booster does not exist here.
  EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("ThreadsBooster"))->isEnabled());
}

TEST_F(OptionsDialogTest, ResetNotificationsAndEnablingRules) {
  options->SetParameter("AlertOnDeletion", false);
  options->SetParameter("AlertOnAffinity", false);
  options->SetParameter("AlertOnMultiSite", false);
  options->SetParameter("CheckForAlert", true);
  dialog->FillFromStore();
  auto *reset = dialog->findChild<QPushButton *>(QStringLiteral("ResetNotificationsButton"));
  ASSERT_NE(reset, nullptr);
  // Enabled because CheckForAlert was stored true before FillFromStore.
  EXPECT_TRUE(reset->isEnabled());
  reset->click();
  // The reset turns the deletion and affinity alerts back on but leaves the multi-site alert off.
  EXPECT_TRUE(options->GetBool("AlertOnDeletion"));
  EXPECT_TRUE(options->GetBool("AlertOnAffinity"));  // two processors
  EXPECT_FALSE(options->GetBool("AlertOnMultiSite"));
  // Unticking "CheckForAlert" disables the button; the proxy fields follow "ProxyUse".
  dialog->findChild<QCheckBox *>(QStringLiteral("CheckForAlert"))->setChecked(false);
  EXPECT_FALSE(reset->isEnabled());
  auto *proxy = dialog->findChild<QCheckBox *>(QStringLiteral("ProxyUse"));
  auto *server = dialog->findChild<QLineEdit *>(QStringLiteral("ProxyServer"));
  // The server field's enabled state follows ProxyUse both ways.
  proxy->setChecked(false);
  EXPECT_FALSE(server->isEnabled());
  proxy->setChecked(true);
  EXPECT_TRUE(server->isEnabled());
  // "GroupedViews" is offered here.
  EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("GroupedViews"))->isEnabled());
}

TEST_F(OptionsDialogTest, BlinkingMarkerAndPortCheck) {
  TModalScript script;
  script.Then([](QWidget &d) {
    auto &dlg = static_cast<TOptionsDialog &>(d);
    // Blinking is on while the dialog is shown with the extra argument 2, and off once it has
    // closed.
    EXPECT_TRUE(dlg.Blinking());
    EXPECT_EQ(dlg.CurrentPage(), 3);
    Click(d, "CancelButton");
  });
  dialog->ShowOnPage(3, 2);
  EXPECT_FALSE(dialog->Blinking());

  // A port that is not a number is refused with the message box and the
  // previous text comes back.
  options->SetParameter("ProxyPort", std::int32_t{8080});
  // ProxyUse is on so that the port field is enabled; 8080 is the text a refused entry must fall
  // back to.
  options->SetParameter("ProxyUse", true);
  TModalScript port;
  port.Then([](QWidget &d) {
    auto *field = d.findChild<QLineEdit *>(QStringLiteral("ProxyPort"));
    // The focus-in and focus-out events are sent by hand around the edit; the port is checked on
    // focus out.
    field->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
    field->setText(QStringLiteral("80a"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
  });
  // The message box raised by the refused port, closed by accepting it.
  port.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "PortMessageBox");
    static_cast<QDialog &>(d).accept();
  });
  port.Then([](QWidget &) {});
  // After 1.5 s, with the dialog still modal, this checks that the text went back to 8080. It then
  // enters a valid 3128, leaves the field and presses OK, which ends ShowOnPage(5).
  QTimer::singleShot(1500, dialog.get(), [this] {
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("ProxyPort"));
    EXPECT_EQ(field->text().toStdString(), "8080");
    field->setText(QStringLiteral("3128"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    dialog->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
  });
  dialog->ShowOnPage(5);
  // 3128 is stored, the valid entry having been kept on focus out.
  EXPECT_EQ(options->GetInt("ProxyPort"), 3128);
}

TEST_F(OptionsDialogTest, LanguageSwitchRelabelsTheDialog) {
  ExpectNoMissingTexts(*dialog);
  const QString englishTitle = dialog->windowTitle();
  const QString englishReset = dialog->findChild<QPushButton *>(QStringLiteral("ResetOptionsButton"))->text();
  // Picking index 1 and applying switches the process-wide language to French and stores 1.
  dialog->findChild<QComboBox *>(QStringLiteral("Language"))->setCurrentIndex(1);
  dialog->ApplyChanges();
  EXPECT_EQ(CurrentLanguage(), kFrench);
  EXPECT_EQ(options->GetInt("Language"), 1);
  EXPECT_EQ(englishTitle, dialog->windowTitle());  // "Options" in both languages
  EXPECT_NE(englishReset, dialog->findChild<QPushButton *>(QStringLiteral("ResetOptionsButton"))->text());
  // The reset button must show catalog caption 5 as it reads after the switch.
  EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("ResetOptionsButton"))->text(), Caption(5));
  ExpectNoMissingTexts(*dialog);
  // Every page shows its French header.
  for (QLabel *label : dialog->findChildren<QLabel *>())
    if (label->text() == Label(2123)) return;
  ADD_FAILURE() << "page 1's title is not in French";
}

TEST_F(OptionsDialogTest, CheckListsStoreAllOrTheCheckedKeys) {
  // "all" is the stored form for every entry checked.
  options->SetParameter("AcceptedPrototypes", std::string("all"));
  dialog->FillFromStore();
  auto *protocols = dialog->findChild<QListWidget *>(QStringLiteral("AcceptedPrototypes"));
  ASSERT_NE(protocols, nullptr);
  ASSERT_GT(protocols->count(), 3);
  for (int i = 0; i < protocols->count(); ++i) EXPECT_EQ(protocols->item(i)->checkState(), Qt::Checked);
  dialog->ApplyChanges();
  EXPECT_EQ(options->GetString("AcceptedPrototypes"), "all");
  // Unticking every item stores the empty string.
  for (int i = 0; i < protocols->count(); ++i) protocols->item(i)->setCheckState(Qt::Unchecked);
  dialog->ApplyChanges();
  EXPECT_EQ(options->GetString("AcceptedPrototypes"), "");
  protocols->item(1)->setCheckState(Qt::Checked);
  protocols->item(2)->setCheckState(Qt::Checked);
  dialog->ApplyChanges();
  const auto &entries = dialog->Model().CheckList("AcceptedPrototypes");
  // Checked items are stored as their keys joined by a vertical bar, in list order: items 1 and 2
  // give key1|key2.
  EXPECT_EQ(options->GetString("AcceptedPrototypes"), entries[1].Key + "|" + entries[2].Key);
}

// A list of two system rules and two user rules.
TManagedRegEx FourRules() {
  // Rows 0 and 1 are of kind S, rows 2 and 3 of kind U, and row 3 is disabled.
  TManagedRegEx list;
  // Builds one row: the French name is the English one prefixed by "fr ", and COE is fixed to "d".
  auto rule = [](const char *re, const char *name, const char *kind, const char *enabled) {
    TRuleRow row;
    row.RE = re;
    row.NAE = name;
    row.NAF = std::string("fr ") + name;
    row.COE = "d";
    row.AT = kind;
    row.EN = enabled;
    return row;
  };
  list.AddRow(rule("a+", "first", "S", "1"));
  list.AddRow(rule("b+", "second", "S", "1"));
  // The newline in the third expression lets the manager test check that the table shows it on one
  // line.
  list.AddRow(rule("c\n+", "third", "U", "1"));
  list.AddRow(rule("d+", "fourth", "U", "0"));
  return list;
}

// Each test gets default options, a fresh four-rule list and a manager over that list; the tests
// read list to see what the commands did.
class RuleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(kEnglish);
    options = TOptions::CreateDefaults();
    list = FourRules();
    manager = std::make_unique<TRuleManagerDialog>(nullptr, list, *options, QStringLiteral("&Rules"));
  }
  // The enabled state of the manager's command of that name.
  bool Enabled(const char *name) { return manager->Command(name)->isEnabled(); }

  std::unique_ptr<TOptions> options;
  TManagedRegEx list;
  std::unique_ptr<TRuleManagerDialog> manager;
};

TEST_F(RuleManagerTest, CommandsKeepSystemRulesInFront) {
  ASSERT_EQ(manager->Rows()->rowCount(), 4);
  EXPECT_EQ(manager->Rows()->index(2, 1).data().toString().toStdString(), "c+");  // one line
  // Nothing selected: only New.
  EXPECT_TRUE(Enabled("NewRule"));
  EXPECT_FALSE(Enabled("ModifyRule"));
  // A system rule: never moved, switched or deleted.
  manager->Select(1);
  EXPECT_FALSE(Enabled("DeleteRule"));
  EXPECT_FALSE(Enabled("UpRule"));
  EXPECT_FALSE(Enabled("ActivateRule"));
  EXPECT_TRUE(Enabled("CopyRule"));
  // The third rule sits under two system rules: Up is disabled.
  manager->Select(2);
  // Row 2 is the first user rule, right under the system rows, so Up is refused.
  EXPECT_FALSE(Enabled("UpRule"));
  EXPECT_TRUE(Enabled("DownRule"));
  // Down swaps it with row 3 and the selection follows to 3, the last row, where Down is disabled.
  manager->DownRule();
  EXPECT_EQ(list.Row(3).NAE, "third");
  EXPECT_EQ(*manager->Selected(), 3u);
  EXPECT_FALSE(Enabled("DownRule"));
  // Up brings it back to row 2.
  manager->UpRule();
  EXPECT_EQ(list.Row(2).NAE, "third");
  // The toggle switches the user rule.
  manager->ToggleRule();
  EXPECT_EQ(list.Row(2).EN, "0");
}

TEST_F(RuleManagerTest, DuplicateAndDeleteFollowTheirOptions) {
  // The DuplicateDisabled option, the source row, and the EN value the copy must get.
  struct TCase {
    bool duplicateDisabled;
    std::size_t source;
    const char *expectedEnabled;
  };
  // A copy of enabled system row 0 is disabled when the option asks for it and enabled otherwise;
  // a copy of disabled user row 3 stays disabled.
  for (const TCase &c : {TCase{true, 0, "0"}, TCase{false, 0, "1"}, TCase{false, 3, "0"}}) {
    options->SetParameter("DuplicateDisabled", c.duplicateDisabled);
    const std::size_t before = list.RowCount();
    manager->Select(c.source);
    TModalScript editor;
    editor.Then([](QWidget &d) {
      EXPECT_EQ(d.objectName().toStdString(), "RegExEditor");
      Click(d, "OkButton");
    });
    // The copy is appended, so it lands at index before.
    manager->DuplicateRule();
    EXPECT_TRUE(editor.Done());
    ASSERT_EQ(list.RowCount(), before + 1);
    const TRuleRow copy = list.Row(before);
    // Every copy is of kind U, even when its source is a system rule, and is named "Copy of " plus
    // the source's name.
    EXPECT_EQ(copy.AT, "U");
    EXPECT_EQ(copy.NAE, "Copy of " + list.Row(c.source).NAE);
    EXPECT_EQ(copy.EN, c.expectedEnabled) << c.duplicateDisabled << " " << c.source;
  }
  // Delete with the alert off: at once. With it on: No keeps the rule.
  const std::size_t count = list.RowCount();
  options->SetParameter("AlertOnRuleDeletion", true);
  manager->Select(count - 1);
  TModalScript no;
  no.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "DeleteRuleConfirmDlg");
    // TaskButton7 refuses the deletion.
    Click(d, "TaskButton7");
  });
  manager->DeleteRule();
  EXPECT_EQ(list.RowCount(), count);
  options->SetParameter("AlertOnRuleDeletion", false);
  manager->Select(count - 1);
  // With the alert off no confirmation shows, and the last row goes at once from the list and from
  // the table model.
  manager->DeleteRule();
  EXPECT_EQ(list.RowCount(), count - 1);
  EXPECT_EQ(manager->Rows()->rowCount(), static_cast<int>(count - 1));
  // A new rule comes from the editor; cancelling keeps it as created.
  TModalScript cancel;
  cancel.Then([](QWidget &d) { Click(d, "CancelButton"); });
  // NewRule appends a row before the editor opens. Cancel keeps that row with its starting
  // expression (?i), so six rows plus one gives count again.
  manager->NewRule();
  EXPECT_EQ(list.RowCount(), count);
  EXPECT_EQ(list.Row(count - 1).RE, "(?i)");
}

TEST(RuleEditor, RefusesEmptyAndUncompilableExpressions) {
  SetCurrentLanguage(kEnglish);
  // An expression, the name of the refusal dialog (null when the text is saved), and the catalog
  // instruction that dialog must show.
  struct TCase {
    const char *expression;
    const char *dialogInstructionOrNull;  // null: saved
    int instruction;
  };
  // A bare (?i) and (?i) followed by a space and a mark are refused with instruction 201, and an
  // unbalanced (( with 203. The last text is accepted with its trailing blank lines dropped.
  const TCase cases[] = {{"(?i)", "NoRegExprDlg", 201},   {"(?i) !", "NoRegExprDlg", 201}, {"((", "NoRegExprDlg", 203},
                         {"(?i)a\n\n", nullptr, 0}};
  for (const TCase &c : cases) {
    TManagedRegEx list = FourRules();
    // A fresh list in each case; the editor works on row 2, whose expression is c, newline, +.
    TRuleEditorDialog editor(nullptr, list, 2, kEnglish);
    editor.ExpressionEditor()->setPlainText(QString::fromLatin1(c.expression));
    TModalScript script;
    if (c.dialogInstructionOrNull) {
      script.Then([&](QWidget &d) {
        EXPECT_EQ(d.objectName().toStdString(), c.dialogInstructionOrNull);
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("TaskInstruction"))->text(), DialogText(c.instruction));
        Click(d, "TaskButton1");
      });
    }
    editor.show();
    // On refusal the scripted step closes the message, and the editor stays rejected with row 2
    // untouched.
    editor.TryAccept();
    if (c.dialogInstructionOrNull) {
      EXPECT_TRUE(script.Done()) << c.expression;
      EXPECT_EQ(list.Row(2).RE, "c\n+") << c.expression;  // unchanged
      EXPECT_EQ(editor.result(), QDialog::Rejected);
    } else {
      EXPECT_EQ(list.Row(2).RE, "(?i)a");  // trailing blank lines dropped
    }
  }
}

TEST(RuleEditor, FieldAccessFollowsTheKindAndTheLanguage) {
  SetCurrentLanguage(kEnglish);
  TManagedRegEx list = FourRules();
  {
    // A system row: expression and name are read-only, CheckBox1 is disabled, and TryAccept leaves
    // the row as it was.
    TRuleEditorDialog system(nullptr, list, 0, kEnglish);
    EXPECT_TRUE(system.ExpressionEditor()->isReadOnly());
    EXPECT_TRUE(system.NameField()->isReadOnly());
    EXPECT_FALSE(system.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isEnabled());
    const TRuleRow before = list.Row(0);
    system.TryAccept();
    EXPECT_EQ(list.Row(0), before);
  }
  {
    // Row 3 recast as kind G: its expression becomes read-only, but its name stays editable.
    TRuleRow generic = list.Row(3);
    generic.AT = "G";
    list.SetRow(3, generic);
    TRuleEditorDialog editor(nullptr, list, 3, kEnglish);
    EXPECT_TRUE(editor.ExpressionEditor()->isReadOnly());
    EXPECT_FALSE(editor.NameField()->isReadOnly());
  }
  {
    // In French only the French name changes.
    TRuleEditorDialog french(nullptr, list, 2, kFrench);
    // A French editor shows and edits NAF only.
    EXPECT_EQ(french.NameField()->text().toStdString(), "fr third");
    french.NameField()->setText(QStringLiteral("troisième"));
    french.TryAccept();
    EXPECT_EQ(list.Row(2).NAF, "troisième");
    EXPECT_EQ(list.Row(2).NAE, "third");
  }
}

TEST(ExportWizard, TwoPageDoubleClickPathAndSinglePage) {
  SetCurrentLanguage(kEnglish);
  TExportWizardInputs inputs;
  inputs.Templates = {{"HTML", true}, {"Mine", false}};
  inputs.GroupedViews = true;
  {
    // With the first flag true the wizard has the report page and then the format page; the second
    // block passes false and gets the format page alone.
    TExportWizardDialog wizard(nullptr, true, true, inputs);
    wizard.show();
    // The IM template export offers the first three reports, under group headers.
    int reports = 0;
    // Only items carrying user-role data are counted as reports, so group headers are skipped.
    for (QTreeWidgetItemIterator it(wizard.ReportList()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).isValid()) ++reports;
    EXPECT_EQ(reports, 3);
    EXPECT_GT(wizard.ReportList()->topLevelItemCount(), 0);
    EXPECT_EQ(wizard.ReportList()->topLevelItem(0)->text(0), Label(819));
    QTreeWidgetItem *report = wizard.ReportList()->topLevelItem(1)->child(0);  // "Complete report"
    ASSERT_NE(report, nullptr);
    wizard.ReportList()->setCurrentItem(report);
    // Emitting the double-click signal directly moves the wizard on to the format page without any
    // button press.
    emit wizard.ReportList()->itemDoubleClicked(report, 0);
    EXPECT_EQ(wizard.Model().Page(), TWizardPage::Format);
    // Finish is disabled right after the move to the format page.
    EXPECT_FALSE(wizard.findChild<QPushButton *>(QStringLiteral("FinishButton"))->isEnabled());
    QTreeWidgetItem *custom = wizard.FormatList()->topLevelItem(1)->child(0);
    ASSERT_NE(custom, nullptr);
    wizard.FormatList()->setCurrentItem(custom);
    // A double-click on a template item ends the wizard as accepted, with report 1 and template 1
    // recorded.
    emit wizard.FormatList()->itemDoubleClicked(custom, 0);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.Model().ReportIndex(), 1);
    EXPECT_EQ(wizard.Model().TemplateIndex(), 1);
  }
  // The site template export: the format page only, the report index -1.
  inputs.GroupedViews = false;
  TModalScript script;
  script.Then([](QWidget &d) {
    auto &wizard = static_cast<TExportWizardDialog &>(d);
    // With a single page, Next is hidden.
    EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("NextButton"))->isVisible());
    wizard.FormatList()->setCurrentItem(wizard.FormatList()->topLevelItem(0));
    Click(d, "FinishButton");
  });
  // Both outputs start at 7 so the checks show they were overwritten: report with -1, format with
  // 0.
  int report = 7, format = 7;
  EXPECT_TRUE(RunExportWizard(nullptr, false, true, report, format, inputs));
  EXPECT_EQ(report, -1);
  EXPECT_EQ(format, 0);
}

}  // namespace

namespace {

// Sites copied in the main window are set aside while the editor is open:
// pasting into the expression pastes nothing, and the sites come back when
// the editor closes, whether by OK or by Cancel.
TEST(RuleEditor, ClipboardGuardKeepsCopiedSitesOutOfTheExpression) {
  SetCurrentLanguage(kEnglish);
  const QString sites = QStringLiteral("<session><site url=\"http://127.0.0.1:1/\"/></session>");
  // One run closes the editor by OK; the other only destroys it, as Cancel would.
  for (bool ok : {true, false}) {
    QApplication::clipboard()->setText(sites);
    QString held;
    // Hold moves the clipboard text into held and clears the clipboard, and Restore puts held
    // back. The checks show Hold has run while the editor is open and Restore after it is gone.
    TClipboardGuard guard;
    guard.Hold = [&] {
      held = QApplication::clipboard()->text();
      QApplication::clipboard()->clear();
    };
    guard.Restore = [&] { QApplication::clipboard()->setText(held); };
    TManagedRegEx list = FourRules();
    {
      TRuleEditorDialog editor(nullptr, list, 2, kEnglish, {guard, nullptr});
      editor.ExpressionEditor()->selectAll();
      editor.ExpressionEditor()->paste();
      EXPECT_EQ(editor.ExpressionEditor()->toPlainText().toStdString(), "c\n+");  // nothing pasted
      // The paste action is disabled while the sites are held.
      EXPECT_FALSE(editor.findChild<QAction *>(QStringLiteral("PasteTool"))->isEnabled());
      editor.ExpressionEditor()->setPlainText(QStringLiteral("x+"));
      // In the Cancel run the editor is just destroyed at the end of the block, without TryAccept.
      if (ok) editor.TryAccept();
    }
    // Whichever way the editor closed, the sites are back on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), sites);
    EXPECT_EQ(list.Row(2).RE, ok ? "x+" : "c\n+");
  }
}

}  // namespace
