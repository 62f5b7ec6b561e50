/*
 * Builds the modal options dialog: a navigation tree on the left, laid out from kNavigation, and a
 * stack of scrollable pages on the right, one per page number from 1 to kOptionPages, above OK,
 * Cancel, Apply and reset buttons. Each entry of OptionControls() becomes a widget recorded in a
 * TBinding; user edits go into model_, and ShowModel writes the whole model back into the widgets
 * with showing_ set, so those programmatic changes are not written back again. Texts are set apart
 * from values, by ApplyTexts and the relabel_ callbacks, so a language change can re-run them.
 * Apply and OK copy the model into the options store, and ShowOnPage reloads from the store, picks
 * a page, may blink one of two markers and runs the dialog.
 */
#include "dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "crawl/AgentIdentity.h"
#include "dialogs/TaskDialog.h"
#include "language/DateText.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "language/ProgramVersion.h"

namespace skimbolt::gui {

namespace {

using K = TOptionControlKind;

// The language choice's entries, each in its own language.
constexpr int kLanguageNames[] = {msg::English, msg::FranAis};
// Each timer tick flips the marker, so one full shown-and-hidden cycle takes 500 ms.
constexpr int kBlinkMs = 250;

// Page is both the navItems_ key and the stack index plus one. Caption and Description are catalog
// ids, used for the tree text, its tooltip, and the page title and subtitle. Hidden hides only the
// tree entry; the page itself is still built.
struct TPageButton {
  int Page;
  int Caption;
  int Description;
  bool Hidden;
};
// Pages has room for 7 entries, and Count says how many are used; loops read only the first Count.
struct TNavGroup {
  int Caption;
  TPageButton Pages[7];
  int Count;
};
// Groups and pages in display order. The sixteen page numbers 1 to 16 each appear once. Pages 11
// and 15 are hidden from the tree.
constexpr TNavGroup kNavigation[] = {
    {msg::MiscOptionsGroup,
     {{1, msg::View, msg::InterfaceOptions, false},
      {12, msg::Sessions, msg::SessionsManagement, false},
      {13, msg::Rules, msg::RegularExpressionsOptions, false},
      {2, msg::ActivityPage, msg::LoggingParameters, false},
      {3, msg::Resources, msg::ComputerResourcesTuning, false},
      {4, msg::ProductPage, msg::VersionsUpdatesManagement, false},
      {16, msg::Exports, msg::ExportedFiles, false}},
     7},
    {msg::Process,
     {{8, msg::WalkingPage, msg::WalkingParametersOptions, false},
      {9, msg::Exploring, msg::ExploringParametersOptions, false},
      {10, msg::Scanning, msg::ScanningParametersOptions, false},
      {11, msg::CollectingMails, msg::MailsDetectionCleaning, true},
      {14, msg::CollectingIMs, msg::IMsDetectionCleaning, false},
      {15, msg::CollectingURLs, msg::URLsDetectionSelection, true}},
     6},
    {msg::Connection,
     {{5, msg::Network, msg::ConfigurationNetworkAccess, false},
      {6, msg::WebAgent, msg::OptionsWebCrawler, false},
      {7, msg::Technologies, msg::SupportedTechnologiesSelection, false}},
     3},
};

// Linear search over every group. A page missing from the table falls back to the first entry, so
// it gets page 1's captions.
const TPageButton &PageButton(int page) {
  for (const TNavGroup &group : kNavigation)
    for (int i = 0; i < group.Count; ++i)
      if (group.Pages[i].Page == page) return group.Pages[i];
  return kNavigation[0].Pages[0];
}

// The caption of processor box n: the catalog lists CPU 0..7, then CPU 15..8.
// The processor captions: CPU 0 to CPU 7 upwards from CPU0, CPU 8 to CPU 15 downwards
// from CPU15 (the catalog's order).
int ProcessorCaption(int n) { return n < 8 ? msg::CPU0 + n : msg::CPU15 + (15 - n); }

// The entry shows the current moment in the given format, so each choice displays an example of
// itself as of the last relabel.
QString DateEntry(int format) { return CompleteDateText(QDateTime::currentDateTime(), format); }

// Used only for widgets that have no object name yet.
QString ObjectName(const TOptionControl &control) { return ToQ(control.Key); }

}  // namespace

// Build must finish before FillFromStore, because ApplyTexts and UpdateEnabling dereference the
// widgets Build creates, resetAlerts_ included.
TOptionsDialog::TOptionsDialog(QWidget *parent, TOptions &options, TOptionsDialogModel model, TOptionsDialogHooks hooks)
    : QDialog(parent), options_(options), model_(std::move(model)), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("OptionsDialog"));
  setModal(true);
  Build();
  FillFromStore();
}

TOptionsDialog::~TOptionsDialog() = default;

void TOptionsDialog::Build() {
  auto *root = new QVBoxLayout(this);
  auto *body = new QHBoxLayout;
  root->addLayout(body, 1);

  nav_ = new QTreeWidget(this);
  nav_->setObjectName(QStringLiteral("OptionsNavigation"));
  nav_->setHeaderHidden(true);
  nav_->setRootIsDecorated(true);
  nav_->setFixedWidth(170);
  for (const TNavGroup &group : kNavigation) {
    auto *top = new QTreeWidgetItem(nav_);
    // Group headers are enabled but not selectable, and they carry no UserRole data, so the
    // currentItemChanged handler ignores them.
    top->setFlags(Qt::ItemIsEnabled);
    navGroups_.push_back({top, group.Caption});
    for (int i = 0; i < group.Count; ++i) {
      auto *item = new QTreeWidgetItem(top);
      item->setData(0, Qt::UserRole, group.Pages[i].Page);
      item->setHidden(group.Pages[i].Hidden);
      // Maps each page number to its tree item, for SelectPage, ShowOnPage and ApplyTexts.
      navItems_[group.Pages[i].Page] = item;
    }
  }
  nav_->expandAll();
  // Only page items carry a page number in UserRole; a null item or a group header leaves the page
  // unchanged.
  connect(nav_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
    if (item && item->data(0, Qt::UserRole).isValid()) SelectPage(item->data(0, Qt::UserRole).toInt());
  });
  body->addWidget(nav_);

  stack_ = new QStackedWidget(this);
  // Pages are added in the order 1, 2, 3 and so on, so page p sits at stack index p - 1, which
  // SelectPage relies on.
  for (int page = 1; page <= kOptionPages; ++page) {
    auto *scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(BuildPage(page));
    stack_->addWidget(scroll);
  }
  body->addWidget(stack_, 1);

  auto *bottom = new QHBoxLayout;
  reset_ = new QPushButton(this);
  reset_->setObjectName(QStringLiteral("ResetOptionsButton"));
  connect(reset_, &QPushButton::clicked, this, &TOptionsDialog::ResetOptions);
  bottom->addWidget(reset_);
  bottom->addStretch(1);
  auto *box = new QDialogButtonBox(this);
  // The buttons start with no text; ApplyTexts sets it.
  ok_ = box->addButton(QString(), QDialogButtonBox::AcceptRole);
  cancel_ = box->addButton(QString(), QDialogButtonBox::RejectRole);
  apply_ = box->addButton(QString(), QDialogButtonBox::ApplyRole);
  ok_->setObjectName(QStringLiteral("OkButton"));
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  apply_->setObjectName(QStringLiteral("ApplyButton"));
  ok_->setDefault(true);
  // OK applies and then closes. Cancel only closes, so edits since the last Apply stay out of the
  // store, while earlier Applies remain.
  connect(ok_, &QPushButton::clicked, this, [this] {
    ApplyChanges();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &TOptionsDialog::ApplyChanges);
  bottom->addWidget(box);
  root->addLayout(bottom);

  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(kBlinkMs);
  // blink_ is 0 when nothing blinks, otherwise 1 or 2, picking markers_[0] or markers_[1]; a
  // marker that was never built is skipped.
  connect(blinkTimer_, &QTimer::timeout, this, [this] {
    if (blink_ >= 1 && blink_ <= 2 && markers_[blink_ - 1]) markers_[blink_ - 1]->setVisible(!markers_[blink_ - 1]->isVisible());
  });

  // The width is allowed to vary only between 575 and 740 pixels.
  resize(734, 565);
  setMinimumWidth(575);
  setMaximumWidth(740);
}

// Builds one page: a bold title at 1.3 times the normal size, a subtitle and a separator, then one
// grid row per control of this page. Captions go in column 0, inputs in columns 1 and 2, and blink
// markers in column 2.
QWidget *TOptionsDialog::BuildPage(int page) {
  auto *widget = new QWidget;
  widget->setObjectName(QStringLiteral("OptionsPage%1").arg(page));
  auto *layout = new QVBoxLayout(widget);
  const TPageButton &button = PageButton(page);
  auto *title = new QLabel(widget);
  title->setObjectName(QStringLiteral("OptionsPageTitle"));
  QFont font = title->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.3);
  title->setFont(font);
  auto *subtitle = new QLabel(widget);
  // Only the catalog ids are stored here; ApplyTexts fills in the text later.
  pageTitles_.push_back({title, button.Caption});
  pageSubtitles_.push_back({subtitle, button.Description});
  layout->addWidget(title);
  layout->addWidget(subtitle);
  auto *line = new QFrame(widget);
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);

  auto *grid = new QGridLayout;
  layout->addLayout(grid);
  int row = 0;
  // Creates blink arrow n (1 or 2) and stores it at markers_[n - 1]; calling it again with the
  // same n replaces the stored pointer.
  auto marker = [&](int n) {
    auto *m = new QLabel(QStringLiteral("\u25C0"), widget);
    m->setObjectName(QStringLiteral("BlinkMarker%1").arg(n));
    m->setStyleSheet(QStringLiteral("color: rgb(223, 153, 19); font-weight: bold;"));
    m->setVisible(false);
    markers_[n - 1] = m;
    return m;
  };

  // The binding keeps a pointer to the control entry, and the handlers capture it by reference, so
  // those entries must stay alive as long as the dialog.
  for (const TOptionControl &control : OptionControls()) {
    if (control.Page != page) continue;
    const std::size_t index = bindings_.size();
    TBinding binding{&control, nullptr, nullptr};
    // Puts a wrapping caption label in column 0 of the current row.
    auto label = [&] {
      binding.Label = new QLabel(widget);
      binding.Label->setWordWrap(true);
      grid->addWidget(binding.Label, row, 0);
    };
    switch (control.Kind) {
      case K::Check: {
        // The caption is a label beside the box, so that long captions
        // (French ones above all) wrap instead of widening the page;
        // clicking it clicks the box.
        auto *holder = new QWidget(widget);
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        auto *box = new QCheckBox(holder);
        binding.Label = new QLabel(holder);
        binding.Label->setWordWrap(true);
        // The filter, together with checkCaptions_, turns a click on this caption into a click on
        // its box (see eventFilter).
        binding.Label->installEventFilter(this);
        checkCaptions_[binding.Label] = box;
        h->addWidget(box, 0, Qt::AlignTop);
        h->addWidget(binding.Label, 1);
        // During ShowModel, showing_ drops these signals. A user toggle updates the model, and
        // Edited then re-shows every widget.
        connect(box, &QCheckBox::toggled, this, [this, &control](bool on) {
          if (showing_) return;
          model_.SetChecked(control.Key, on);
          Edited();
        });
        binding.Widget = box;
        // Spans all three columns, because the caption sits inside the holder.
        grid->addWidget(holder, row, 0, 1, 3);
        break;
      }
      case K::Spin: {
        label();
        auto *spin = new QSpinBox(widget);
        // The range and step come from the control's Min, Max and Step; the spin box clamps any
        // model value outside that range when it is shown.
        spin->setRange(control.Min, control.Max);
        spin->setSingleStep(control.Step);
        connect(spin, &QSpinBox::valueChanged, this, [this, &control](int value) {
          if (showing_) return;
          model_.SetNumber(control.Key, value);
          Edited();
        });
        binding.Widget = spin;
        grid->addWidget(spin, row, 1);
        // The ThreadsMax spin box carries blink marker 2 next to it.
        if (control.Key == "ThreadsMax") grid->addWidget(marker(2), row, 2);
        break;
      }
      case K::Slider: {
        label();
        auto *holder = new QWidget(widget);
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        auto *low = new QLabel(holder);
        auto *slider = new QSlider(Qt::Horizontal, holder);
        auto *high = new QLabel(holder);
        slider->setRange(control.Min, control.Max);
        slider->setObjectName(ObjectName(control));
        h->addWidget(low);
        h->addWidget(slider, 1);
        h->addWidget(high);
        // The end texts are catalog labels set at relabel time: Extreme on the low end and Weak on
        // the high end.
        relabel_.push_back([low, high] {
          low->setText(Label(msg::Extreme));
          high->setText(Label(msg::Weak));
        });
        connect(slider, &QSlider::valueChanged, this, [this, &control](int value) {
          if (showing_) return;
          model_.SetNumber(control.Key, value);
          Edited();
        });
        binding.Widget = slider;
        grid->addWidget(holder, row, 1, 1, 2);
        break;
      }
      case K::Choice:
      case K::Adaptive: {
        label();
        auto *combo = new QComboBox(widget);
        // Long entries (French ones above all) are shortened in the closed
        // box, shown whole in its list, rather than widening the page.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(18);
        // An adaptive combo always has 4 entries, and a plain choice has Max + 1. For example, Max
        // 2 gives entries 0, 1 and 2, which are exactly the numbers stored in the model.
        const int entries = control.Kind == K::Adaptive ? 4 : control.Max + 1;
        for (int i = 0; i < entries; ++i) combo->addItem(QString());
        const TOptionControl *c = &control;
        // Language entries are read from kLanguageNames by index, date formats are rendered from
        // the current time, and all other entries come from ChoiceIds; an entry past the end of
        // ChoiceIds gets empty text.
        relabel_.push_back([combo, c] {
          for (int i = 0; i < combo->count(); ++i) {
            QString text;
            if (c->Key == "Language")
              text = Label(kLanguageNames[i]);
            else if (c->Key == "FormatCompleteDate")
              text = DateEntry(i);
            else if (static_cast<std::size_t>(i) < c->ChoiceIds.size())
              text = Label(c->ChoiceIds[static_cast<std::size_t>(i)]);
            combo->setItemText(i, text);
          }
        });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, &control](int value) {
          // An index of -1 means no current entry, and it is ignored.
          if (showing_ || value < 0) return;
          if (control.Kind == K::Adaptive)
            model_.SetAdaptiveChoice(value);
          else
            model_.SetNumber(control.Key, value);
          Edited();
        });
        binding.Widget = combo;
        grid->addWidget(combo, row, 1, 1, 2);
        break;
      }
      case K::Text:
      case K::Port: {
        label();
        auto *edit = new QLineEdit(widget);
        if (control.Key == "ProxyPassword") edit->setEchoMode(QLineEdit::Password);
        // A port edit has no textEdited handler. Its text reaches the model only when focus leaves
        // (eventFilter) or on Apply. port_ holds the last Port control built.
        if (control.Kind == K::Port) {
          port_ = edit;
          edit->installEventFilter(this);
        } else {
          // Writes on every keystroke without calling Edited. textEdited is not emitted by
          // setText, so ShowModel needs no guard here.
          connect(edit, &QLineEdit::textEdited, this, [this, &control](const QString &text) {
            model_.SetText(control.Key, FromQ(text));
          });
        }
        binding.Widget = edit;
        grid->addWidget(edit, row, 1, 1, 2);
        break;
      }
      case K::CheckList: {
        binding.Label = new QLabel(widget);
        // The caption takes a full row of its own, and row++ places the list on the next row.
        grid->addWidget(binding.Label, row++, 0, 1, 3);
        auto *list = new QListWidget(widget);
        list->setMinimumHeight(140);
        // List rows match model entries by position, because ShowModel builds the items in entry
        // order. This handler does not call Edited, so other widgets are not refreshed.
        connect(list, &QListWidget::itemChanged, this, [this, &control, list](QListWidgetItem *item) {
          if (showing_) return;
          auto &entries = model_.CheckList(control.Key);
          const int at = list->row(item);
          if (at >= 0 && static_cast<std::size_t>(at) < entries.size())
            entries[static_cast<std::size_t>(at)].Checked = item->checkState() == Qt::Checked;
        });
        binding.Widget = list;
        grid->addWidget(list, row, 0, 1, 3);
        break;
      }
      // The caption and marker 1 take one row. Below them, 16 boxes are placed at row n % 8 and
      // column n / 8, so column 0 holds processors 0 to 7 and column 1 holds 8 to 15.
      case K::Processors: {
        binding.Label = new QLabel(widget);
        grid->addWidget(binding.Label, row, 0, 1, 2);
        grid->addWidget(marker(1), row++, 2);
        auto *holder = new QWidget(widget);
        auto *boxes = new QGridLayout(holder);
        boxes->setContentsMargins(0, 0, 0, 0);
        for (int n = 0; n < 16; ++n) {
          auto *box = new QCheckBox(holder);
          box->setObjectName(QStringLiteral("Processor%1").arg(n));
          boxes->addWidget(box, n % 8, n / 8);
          relabel_.push_back([box, n] {
            box->setText(Label(ProcessorCaption(n)).trimmed());
            box->setAccessibleName(box->text());
          });
          connect(box, &QCheckBox::toggled, this, [this, n](bool on) {
            if (showing_) return;
            model_.SetProcessor(n, on);
            Edited();
          });
          processorBoxes_.push_back(box);
        }
        binding.Widget = holder;
        grid->addWidget(holder, row, 0, 1, 3);
        break;
      }
    }
    // The slider and the processor boxes are already named; every other widget gets the control
    // key as its name.
    if (binding.Widget && binding.Widget->objectName().isEmpty()) binding.Widget->setObjectName(ObjectName(control));
    bindings_.push_back(binding);
    (void)index;
    // Each control takes one row, except CheckList and Processors, which take two.
    ++row;
  }

  // The page's own buttons and lines.
  if (page == 1) {
    // Only page 1 creates this button, yet ApplyTexts and UpdateEnabling use resetAlerts_ without
    // a check.
    resetAlerts_ = new QPushButton(widget);
    resetAlerts_->setObjectName(QStringLiteral("ResetNotificationsButton"));
    connect(resetAlerts_, &QPushButton::clicked, this, &TOptionsDialog::ResetNotifications);
    grid->addWidget(resetAlerts_, row++, 0, Qt::AlignLeft);
  } else if (page == 4) {
    auto *version = new QLabel(widget);
    relabel_.push_back(
        [version] { version->setText(Label(msg::NowExecuting) + QLatin1Char(' ') + ToQ(ProgramVersionText(true))); });
    grid->addWidget(version, row++, 0, 1, 3);
    auto *verify = new QPushButton(widget);
    verify->setObjectName(QStringLiteral("VerifyNowButton"));
    auto *details = new QPushButton(widget);
    details->setObjectName(QStringLiteral("MoreDetailsButton"));
    relabel_.push_back([verify, details] {
      verify->setText(Caption(msg::VerifyNow));
      details->setText(Caption(msg::MoreDetails));
      verify->setAccessibleName(AccessibleText(verify->text()));
      details->setAccessibleName(AccessibleText(details->text()));
    });
    // Both hooks are optional; when a hook is empty, its button does nothing.
    connect(verify, &QPushButton::clicked, this, [this] {
      if (hooks_.VerifyNow) hooks_.VerifyNow();
    });
    connect(details, &QPushButton::clicked, this, [this] {
      if (hooks_.MoreDetails) hooks_.MoreDetails();
    });
    grid->addWidget(verify, row, 0);
    grid->addWidget(details, row++, 1);
  } else if (page == 6) {
    auto *agent = new QLabel(widget);
    agent->setWordWrap(true);
    relabel_.push_back([agent] { agent->setText(Label(msg::WebCrawlerUsedProduct) + ToQ(AgentVersion())); });
    grid->addWidget(agent, row++, 0, 1, 3);
  }
  // Column 1 takes the extra width, so inputs grow with the dialog while captions keep their
  // minimum.
  grid->setColumnStretch(1, 1);
  // Short captions stay on one line; long ones wrap.
  grid->setColumnMinimumWidth(0, 170);
  layout->addStretch(1);
  return widget;
}

// Sets every visible text from the catalog and leaves values alone. It runs from FillFromStore,
// and again after the language changes.
void TOptionsDialog::ApplyTexts() {
  setWindowTitle(Label(msg::Options));
  nav_->setAccessibleName(Label(msg::NavigationName));
  for (auto &[item, id] : navGroups_) item->setText(0, Label(id));
  for (auto &[page, item] : navItems_) {
    item->setText(0, Label(PageButton(page).Caption));
    item->setToolTip(0, Label(PageButton(page).Description));
  }
  for (auto &[label, id] : pageTitles_) label->setText(Label(id));
  for (auto &[label, id] : pageSubtitles_) label->setText(Label(id));
  for (const TBinding &b : bindings_) {
    // A CaptionId of 0 gives an empty caption.
    const QString text = b.Control->CaptionId ? Label(b.Control->CaptionId) : QString();
    // A binding without a label puts its caption on the check box itself. The widget's accessible
    // name is set to the caption in either case.
    if (b.Label)
      b.Label->setText(text);
    else if (auto *box = qobject_cast<QCheckBox *>(b.Widget))
      box->setText(text);
    if (b.Widget) b.Widget->setAccessibleName(text);
  }
  for (auto &relabel : relabel_) relabel();
  ok_->setText(Caption(msg::OK));
  cancel_->setText(Caption(msg::Cancel));
  apply_->setText(Caption(msg::Apply));
  reset_->setText(Caption(msg::ResetOptions));
  resetAlerts_->setText(Caption(msg::ResetNotifications));
  for (QPushButton *b : {ok_, cancel_, apply_, reset_, resetAlerts_}) b->setAccessibleName(AccessibleText(b->text()));
}

// Order matters: texts come first, then the model is loaded from the store, then the widgets show
// the model.
void TOptionsDialog::FillFromStore() {
  ApplyTexts();
  model_.Fill(options_);
  ShowModel();
}

// Writes every model value into its widget with showing_ set, so the handlers return early instead
// of writing back and calling Edited again. Each static_cast relies on BuildPage having created
// the widget type that matches the control's kind.
void TOptionsDialog::ShowModel() {
  showing_ = true;
  for (const TBinding &b : bindings_) {
    const TOptionControl &c = *b.Control;
    switch (c.Kind) {
      case K::Check: static_cast<QCheckBox *>(b.Widget)->setChecked(model_.Checked(c.Key)); break;
      case K::Spin: static_cast<QSpinBox *>(b.Widget)->setValue(model_.Number(c.Key)); break;
      case K::Slider: static_cast<QSlider *>(b.Widget)->setValue(model_.Number(c.Key)); break;
      case K::Choice: static_cast<QComboBox *>(b.Widget)->setCurrentIndex(model_.Number(c.Key)); break;
      case K::Adaptive: static_cast<QComboBox *>(b.Widget)->setCurrentIndex(model_.AdaptiveChoice()); break;
      case K::Text:
      case K::Port: {
        auto *edit = static_cast<QLineEdit *>(b.Widget);
        const QString text = ToQ(model_.Text(c.Key));
        // The text is set only when it differs, so an edit whose text already matches keeps its
        // cursor position and undo history.
        if (edit->text() != text) edit->setText(text);
        break;
      }
      case K::CheckList: {
        auto *list = static_cast<QListWidget *>(b.Widget);
        const auto &entries = model_.CheckList(c.Key);
        // The list is rebuilt from scratch; items checked here fire itemChanged while showing_ is
        // still set, so the handler ignores them.
        list->clear();
        for (const TCheckListEntry &entry : entries) {
          auto *item = new QListWidgetItem(entry.CaptionId ? Label(entry.CaptionId) : ToQ(entry.Caption), list);
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
          item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
        }
        break;
      }
      case K::Processors:
        for (int n = 0; n < static_cast<int>(processorBoxes_.size()); ++n) processorBoxes_[static_cast<std::size_t>(n)]->setChecked(model_.Processor(n));
        break;
    }
  }
  // showing_ is cleared before enabling is refreshed; UpdateEnabling emits no value signals.
  showing_ = false;
  UpdateEnabling();
}

// Enables each binding's widget and label from model_.Enabled, then enables each processor box
// from the model's per-processor state.
void TOptionsDialog::UpdateEnabling() {
  for (const TBinding &b : bindings_) {
    const bool enabled = model_.Enabled(*b.Control);
    b.Widget->setEnabled(enabled);
    if (b.Label) b.Label->setEnabled(enabled);
    if (b.Control->Kind == K::Processors)
      for (int n = 0; n < static_cast<int>(processorBoxes_.size()); ++n)
        processorBoxes_[static_cast<std::size_t>(n)]->setEnabled(model_.ProcessorEnabled(n));
  }
  resetAlerts_->setEnabled(model_.ResetNotificationsEnabled());
}

// Reached from check, spin, slider, combo and processor changes. Text, port and check-list edits
// do not come through here.
void TOptionsDialog::Edited() {
  // Mirrored boxes and dependent boxes follow the model.
  ShowModel();
}

// Out-of-range pages are ignored. The tree is synced only when the page's item is visible and not
// already current. Setting the item re-enters SelectPage through currentItemChanged, which stops
// there because the item is then current. A hidden page such as 11 can still be shown this way.
void TOptionsDialog::SelectPage(int page) {
  if (page < 1 || page > kOptionPages) return;
  page_ = page;
  stack_->setCurrentIndex(page - 1);
  auto it = navItems_.find(page);
  if (it != navItems_.end() && nav_->currentItem() != it->second && !it->second->isHidden()) nav_->setCurrentItem(it->second);
}

bool TOptionsDialog::Blinking() const { return blinkTimer_->isActive(); }

// Reloads from the store, so edits left unapplied from an earlier showing are dropped. A page out
// of range keeps the previous page_, and any blink value other than 1 or 2 means no blinking.
// Returns the result of exec().
int TOptionsDialog::ShowOnPage(int page, int blink, bool collapsed) {
  FillFromStore();
  if (page >= 1 && page <= kOptionPages) page_ = page;
  SelectPage(page_);
  if (collapsed) {
    nav_->collapseAll();
    // When collapsed, only the group that holds the chosen page is expanded.
    if (auto it = navItems_.find(page_); it != navItems_.end() && it->second->parent()) it->second->parent()->setExpanded(true);
  } else {
    nav_->expandAll();
  }
  blink_ = blink == 1 || blink == 2 ? blink : 0;
  for (QWidget *m : markers_)
    if (m) m->setVisible(false);
  if (blink_) {
    markers_[blink_ - 1]->setVisible(true);
    blinkTimer_->start();
  }
  return exec();
}

// Hides both markers, whatever state the timer left them in.
void TOptionsDialog::StopBlinking() {
  blinkTimer_->stop();
  for (QWidget *m : markers_)
    if (m) m->setVisible(false);
  blink_ = 0;
}

// Every way of closing the dialog (OK, Cancel or the window close) stops the blinking.
void TOptionsDialog::done(int result) {
  StopBlinking();
  QDialog::done(result);
}

// Does two jobs. A left-button release on a check caption focuses and clicks its box, if the box
// is enabled, and consumes the event. For the port edit, focus-in saves the text, and focus-out
// validates it; a rejected value is restored in both the edit and the model, then a message is
// shown.
bool TOptionsDialog::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto it = checkCaptions_.find(watched);
    if (it != checkCaptions_.end() && it->second->isEnabled() &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
      it->second->setFocus(Qt::MouseFocusReason);
      it->second->click();
      return true;
    }
  }
  if (watched == port_) {
    if (event->type() == QEvent::FocusIn) {
      portBefore_ = port_->text();
    } else if (event->type() == QEvent::FocusOut) {
      if (!model_.SetPortText(FromQ(port_->text()))) {
        port_->setText(portBefore_);
        model_.SetPortText(FromQ(portBefore_));
        QMessageBox box(QMessageBox::Information, Label(msg::ProxyPort), Label(msg::MustEnterNumericalValue),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("PortMessageBox"));
        box.exec();
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The port text is checked first. An invalid value is replaced, without a message, by the model's
// ProxyPort text. The model is then applied, and if the language changed, the catalog follows and
// all texts and values reload. The Applied hook runs last.
void TOptionsDialog::ApplyChanges() {
  // A port typed but not yet left is checked like a focus change.
  if (port_ && !model_.SetPortText(FromQ(port_->text()))) port_->setText(ToQ(model_.Text("ProxyPort")));
  const TOptionsApplyResult result = model_.Apply(options_);
  if (result.LanguageChanged) {
    FollowCatalogLanguage();
    FillFromStore();
  }
  if (hooks_.Applied) hooks_.Applied();
}

// Asks for confirmation and stops unless the answer is Yes. The model resets itself and the store.
// If the resulting language differs from the one before, the texts follow. The widgets re-show the
// model, the Applied hook runs, and a completion message is shown.
void TOptionsDialog::ResetOptions() {
  TTaskDialog ask(this);
  ask.setObjectName(QStringLiteral("ResetOptionsDlg"));
  ask.SetTitle(Label(msg::Options));
  ask.SetInstruction(AccessibleText(Caption(msg::ResetOptions)));
  ask.SetContent(DialogText(msg::AboutResetAllProduct));
  ask.SetFooter(DialogText(msg::IfChooseYesWill));
  ask.SetIcon(TTaskIcon::Question);
  ask.SetButtons({kTaskYes, kTaskNo});
  if (ask.Execute() != kTaskYes) return;
  const int languageBefore = CurrentLanguage();
  model_.ResetOptions(options_);
  if (CurrentLanguage() != languageBefore) {
    FollowCatalogLanguage();
    ApplyTexts();
  }
  ShowModel();
  if (hooks_.Applied) hooks_.Applied();
  TTaskDialog done(this);
  done.setObjectName(QStringLiteral("ResetDoneDlg"));
  done.SetTitle(Label(msg::Options));
  done.SetInstruction(DialogText(msg::ResetOptionsDone));
  done.SetContent(DialogText(msg::AllOptionsHaveBeen));
  done.SetIcon(TTaskIcon::Information);
  done.SetButtons({kTaskOk});
  done.Execute();
}

// Unlike ResetOptions, this asks for no confirmation and does not call the Applied hook.
void TOptionsDialog::ResetNotifications() {
  model_.ResetNotifications(options_);
  ShowModel();
}

}  // namespace skimbolt::gui
