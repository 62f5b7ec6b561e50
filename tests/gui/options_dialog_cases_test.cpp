// The options dialog's edge cases on its real widgets: Reset options on
// machines of one, two and four processors, the four adaptive-method
// choices, the check lists stored as "all", as keys or empty, the mirrored
// controls of pages 11 and 14, and its keyboard use: accessible names on
// every control in both languages, tab order, Escape and Enter.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "catalog/MessageCatalog.h"
#include "config/OptionControls.h"
#include "config/OptionEnvironment.h"
#include "config/Options.h"
#include "dialogs/OptionsDialog.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "ModalScript.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;

namespace {

TProcessorMasks Masks(std::uint32_t system, std::uint32_t process) {
  TProcessorMasks masks;
  masks.System = system;
  masks.Process = process;
  masks.Known = true;
  return masks;
}

// The desktop program's options and its dialog on a given machine.
struct TDialogOn {
  std::unique_ptr<TOptions> options;
  std::unique_ptr<TOptionsDialog> dialog;
  int applied = 0;

  explicit TDialogOn(TProcessorMasks masks) {
    TOptionEnvironment environment;
    environment.Masks = masks;
    environment.Desktop = true;
    options = TOptions::CreateDefaults(environment);
    options->SetParameter("Language", std::int32_t{0});
    TOptionsDialogHooks hooks;
    hooks.Applied = [this] { ++applied; };
    dialog = std::make_unique<TOptionsDialog>(
        nullptr, *options, TOptionsDialogModel(masks, true, TOptionsDialogModel::TypeEntries(nullptr)), std::move(hooks));
  }
  template <typename T>
  T *Find(const char *name) const {
    T *found = dialog->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

void PressKey(QWidget *target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// The widgets a Tab press can reach, in focus-chain order from `first`.
std::vector<QWidget *> TabStops(QWidget *first) {
  std::vector<QWidget *> stops;
  QWidget *w = first;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() && !w->focusProxy())
      stops.push_back(w);
    w = w->nextInFocusChain();
  } while (w && w != first);
  return stops;
}

class OptionsDialogCases : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentLanguage(kEnglish); }
  void TearDown() override { SetCurrentLanguage(kEnglish); }
};

TEST_F(OptionsDialogCases, ResetOptionsFollowsTheMachinesProcessors) {
  struct TMachine {
    std::uint32_t System, Process;
    std::int32_t Mask;  // "AffinityMask" after the reset
  };
  // The walkers get every processor the process may use; the desktop
  // program leaves the lowest one to its window from four processors on.
  const TMachine machines[] = {{1, 1, 1}, {3, 3, 3}, {3, 2, 2}, {15, 15, 14}};
  for (const TMachine &m : machines) {
    SCOPED_TRACE(m.System * 100 + m.Process);
    TDialogOn on(Masks(m.System, m.Process));
    on.options->SetParameter("AffinityMask", std::int32_t{0x8000});
    on.options->SetParameter("AlertOnAffinity", false);
    on.dialog->FillFromStore();
    TModalScript yes;
    yes.Then([](QWidget &d) { Click(d, "TaskButton6"); });
    yes.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    on.dialog->ResetOptions();
    EXPECT_TRUE(yes.Done());
    EXPECT_EQ(on.options->GetInt("AffinityMask"), m.Mask);
    EXPECT_EQ(on.options->GetBool("AlertOnAffinity"), m.System > 1);
    EXPECT_EQ(on.applied, 1);
    // The boxes show the reset mask; only the processors the process may use
    // can be ticked; the warning box exists only with several processors.
    for (int n = 0; n < 16; ++n) {
      auto *box = on.Find<QCheckBox>(("Processor" + std::to_string(n)).c_str());
      EXPECT_EQ(box->isChecked(), ((m.Mask >> n) & 1) != 0) << n;
      EXPECT_EQ(box->isEnabled(), ((m.Process >> n) & 1) != 0) << n;
    }
    EXPECT_EQ(on.Find<QCheckBox>("AlertOnAffinity")->isEnabled(), m.System > 1);
  }
}

TEST_F(OptionsDialogCases, AdaptiveMethodChoicesShowAndStoreTheirFactor) {
  struct TChoice {
    int Index;
    bool Use;
    std::int32_t Factor;
  };
  const TChoice choices[] = {{0, false, 0}, {1, true, 20}, {2, true, 40}, {3, true, 60}};
  TDialogOn on(Masks(3, 3));
  auto *combo = on.Find<QComboBox>("AgentAdaptativeFactor");
  ASSERT_EQ(combo->count(), 4);
  for (const TChoice &c : choices) {
    SCOPED_TRACE(c.Index);
    // Chosen in the dialog and applied.
    combo->setCurrentIndex(c.Index);
    on.dialog->ApplyChanges();
    EXPECT_EQ(on.options->GetBool("AgentAdaptativeUse"), c.Use);
    EXPECT_EQ(on.options->GetInt("AgentAdaptativeFactor"), c.Factor);
    // Shown from the store.
    combo->setCurrentIndex((c.Index + 1) % 4);
    on.dialog->FillFromStore();
    EXPECT_EQ(combo->currentIndex(), c.Index);
  }
  // A factor stored without its use shows the first choice.
  on.options->SetParameter("AgentAdaptativeUse", false);
  on.options->SetParameter("AgentAdaptativeFactor", std::int32_t{60});
  on.dialog->FillFromStore();
  EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(OptionsDialogCases, CheckListsFillFromAndStoreAllKeysOrNothing) {
  TDialogOn on(Masks(3, 3));
  for (const char *key : {"AcceptedPrototypes", "AcceptedTypes"}) {
    SCOPED_TRACE(key);
    auto *list = on.Find<QListWidget>(key);
    ASSERT_GE(list->count(), 2);
    const auto &entries = on.dialog->Model().CheckList(key);
    auto checked = [&] {
      std::vector<bool> states;
      for (int i = 0; i < list->count(); ++i) states.push_back(list->item(i)->checkState() == Qt::Checked);
      return states;
    };
    // Filled from the store: "all", nothing, one key.
    on.options->SetParameter(key, std::string("all"));
    on.dialog->FillFromStore();
    EXPECT_EQ(checked(), std::vector<bool>(static_cast<std::size_t>(list->count()), true));
    on.options->SetParameter(key, std::string());
    on.dialog->FillFromStore();
    EXPECT_EQ(checked(), std::vector<bool>(static_cast<std::size_t>(list->count()), false));
    on.options->SetParameter(key, entries[1].Key);
    on.dialog->FillFromStore();
    std::vector<bool> one(static_cast<std::size_t>(list->count()), false);
    one[1] = true;
    EXPECT_EQ(checked(), one);
    // Stored from the boxes: the checked keys in list order; every box:
    // "all"; none: an empty text.
    on.dialog->ApplyChanges();
    EXPECT_EQ(on.options->GetString(key), entries[1].Key);
    if (list->count() > 2) {
      list->item(list->count() - 1)->setCheckState(Qt::Checked);
      list->item(0)->setCheckState(Qt::Checked);
      on.dialog->ApplyChanges();
      EXPECT_EQ(on.options->GetString(key), entries[0].Key + "|" + entries[1].Key + "|" + entries.back().Key);
    }
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
    on.dialog->ApplyChanges();
    EXPECT_EQ(on.options->GetString(key), "all");
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
    on.dialog->ApplyChanges();
    EXPECT_EQ(on.options->GetString(key), "");
  }
}

TEST_F(OptionsDialogCases, MirroredControlsOfPages11And14AlwaysAgree) {
  TDialogOn on(Masks(3, 3));
  on.options->SetParameter("AntiPoisonerUse", true);
  on.dialog->FillFromStore();
  for (const char *key : {"ExtraCar", "Clean", "Decode", "AntiPoisonerUse"}) {
    SCOPED_TRACE(key);
    const auto twins = on.dialog->findChildren<QCheckBox *>(QString::fromLatin1(key));
    ASSERT_EQ(twins.size(), 2);
    // Ticking either twin ticks the other; applying stores the value.
    for (int side : {0, 1}) {
      for (bool value : {false, true}) {
        twins[side]->setChecked(value);
        EXPECT_EQ(twins[1 - side]->isChecked(), value);
        on.dialog->ApplyChanges();
        EXPECT_EQ(on.options->GetBool(key), value);
      }
    }
  }
  // The protection's limit is mirrored too, and either box enables both spins.
  const auto limits = on.dialog->findChildren<QSpinBox *>(QStringLiteral("AntiPoisonerLimit"));
  ASSERT_EQ(limits.size(), 2);
  limits[1]->setValue(120);
  EXPECT_EQ(limits[0]->value(), 120);
  limits[0]->setValue(999);  // brought into 10..500
  EXPECT_EQ(limits[1]->value(), 500);
  on.dialog->ApplyChanges();
  EXPECT_EQ(on.options->GetInt("AntiPoisonerLimit"), 500);
  const auto uses = on.dialog->findChildren<QCheckBox *>(QStringLiteral("AntiPoisonerUse"));
  uses[1]->setChecked(false);
  EXPECT_FALSE(limits[0]->isEnabled());
  EXPECT_FALSE(limits[1]->isEnabled());
  uses[0]->setChecked(true);
  EXPECT_TRUE(limits[0]->isEnabled());
  EXPECT_TRUE(limits[1]->isEnabled());
}

TEST_F(OptionsDialogCases, EveryControlHasAnAccessibleNameInBothLanguages) {
  TDialogOn on(Masks(3, 3));
  for (int language : {kEnglish, kFrench}) {
    SCOPED_TRACE(language);
    SetCurrentLanguage(language);
    on.dialog->FillFromStore();
    int controls = 0;
    for (QWidget *w : on.dialog->findChildren<QWidget *>()) {
      // (A combo box's drop-down list is a window of its own, named by its box.)
      if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || w->window() != on.dialog.get())
        continue;
      ++controls;
      const QString name = w->accessibleName();
      EXPECT_FALSE(name.trimmed().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
      EXPECT_FALSE(name.contains(QStringLiteral("##########"))) << w->objectName().toStdString();
    }
    EXPECT_GT(controls, 100);  // every page's controls were looked at
  }
}

TEST_F(OptionsDialogCases, EveryPageFitsTheDialogsWidthInBothLanguages) {
  TDialogOn on(Masks(3, 3));
  on.dialog->show();
  for (int language : {kEnglish, kFrench}) {
    SetCurrentLanguage(language);
    on.dialog->FillFromStore();
    for (int page = 1; page <= kOptionPages; ++page) {
      SCOPED_TRACE(language * 100 + page);
      on.dialog->SelectPage(page);
      QCoreApplication::processEvents();
      QScrollArea *shown = nullptr;
      for (QScrollArea *area : on.dialog->findChildren<QScrollArea *>())
        if (area->isVisible()) shown = area;
      ASSERT_NE(shown, nullptr);
      // No page scrolls sideways: every control and caption shows whole.
      EXPECT_LE(shown->widget()->minimumSizeHint().width(), shown->viewport()->width());
      EXPECT_EQ(shown->horizontalScrollBar()->maximum(), 0);
    }
  }
}

TEST_F(OptionsDialogCases, TabGoesFromTheNavigationThroughThePageToTheButtons) {
  TDialogOn on(Masks(3, 3));
  TModalScript script;
  std::vector<std::string> order;
  script.Then([&](QWidget &d) {
    for (QWidget *w : TabStops(d.findChild<QWidget *>(QStringLiteral("OptionsNavigation"))))
      order.push_back(w->objectName().toStdString());
    Click(d, "CancelButton");
  });
  on.dialog->ShowOnPage(6);
  // The page's controls in the order of the page, then the buttons.
  std::vector<std::string> expected = {"OptionsNavigation"};
  for (const TOptionControl &control : OptionControls())
    if (control.Page == 6 && on.dialog->findChild<QWidget *>(ToQ(control.Key))->isEnabled())
      expected.emplace_back(control.Key);
  for (const char *button : {"ResetOptionsButton", "OkButton", "CancelButton", "ApplyButton"}) expected.push_back(button);
  EXPECT_EQ(order, expected);
}

TEST_F(OptionsDialogCases, EscapeCancelsAndEnterApplies) {
  struct TKey {
    int Key;
    int Result;
    std::int32_t Stored;  // "ThreadsMax" afterwards
  };
  const TKey keys[] = {{Qt::Key_Escape, QDialog::Rejected, 25}, {Qt::Key_Return, QDialog::Accepted, 90},
                       {Qt::Key_Enter, QDialog::Accepted, 90}};
  for (const TKey &k : keys) {
    SCOPED_TRACE(k.Key);
    TDialogOn on(Masks(3, 3));
    ASSERT_EQ(on.options->GetInt("ThreadsMax"), 25);
    TModalScript script;
    script.Then([&k](QWidget &d) {
      auto *spin = d.findChild<QSpinBox *>(QStringLiteral("ThreadsMax"));
      spin->setValue(90);
      PressKey(spin, k.Key);  // from the control being edited
    });
    EXPECT_EQ(on.dialog->ShowOnPage(3, 1), k.Result);
    EXPECT_EQ(on.options->GetInt("ThreadsMax"), k.Stored);
    EXPECT_EQ(on.applied, k.Result == QDialog::Accepted ? 1 : 0);
    EXPECT_FALSE(on.dialog->Blinking());  // the marker stops either way
  }
}

}  // namespace
