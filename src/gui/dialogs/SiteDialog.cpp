/*
 * Edits one site's walker settings, held in the capabilities snapshot the dialog is given, on
 * three tabbed pages: the address with four depth and count sliders, walking and
 * handled-technology switches, and collecting options. The constructor builds every control and
 * then loads the snapshot into them. Execute runs the window modally and writes the controls back
 * into the snapshot only when it is accepted, while the address text is kept in either case. The
 * mode decides which controls can be changed, and three check boxes each keep one spin box enabled
 * or disabled as they are toggled.
 */
#include "dialogs/SiteDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "adapters/AlertRule.h"
#include "adapters/DesktopUrlOpener.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "config/RecentUrls.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

namespace {

// Indexed by slider, in the order depth per site, maximum per site, depth per page, maximum per
// page. The limits array in LoadFromSnapshot and the assignments in SaveToSnapshot use the same
// order.
constexpr int kSliderLabelIds[4] = {msg::WidthLinksLevelS, msg::HeightSiteSMax, msg::WidthPagesLevelS,
                                    msg::HeightPageSMax};
// Option keys read with GetInt to give each slider's upper bound. A negative stored value becomes
// a bound of 0.
constexpr const char *kAllowedKeys[4] = {"WalkerAllowedDepthSite", "WalkerAllowedMaxSite", "WalkerAllowedDepthPage",
                                         "WalkerAllowedMaxPage"};
// What the address box of a new site starts with.
constexpr const char *kNewAddressText = "http://";

// Builds a check box captioned from the catalog and names it for lookup and for accessibility. The
// caller's layout places it.
QCheckBox *Check(QWidget *parent, int id, const char *name) {
  auto *box = new QCheckBox(Caption(id), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setAccessibleName(AccessibleText(box->text()));
  return box;
}

// Builds a spin box limited to [low, high] that moves by step. Its accessible name comes from the
// given text, not from a visible label.
QSpinBox *Spin(QWidget *parent, int low, int high, int step, const char *name, const QString &accessible) {
  auto *spin = new QSpinBox(parent);
  spin->setRange(low, high);
  spin->setSingleStep(step);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setAccessibleName(AccessibleText(accessible));
  return spin;
}

// The visible title is the trimmed label with one trailing space. The accessible name leaves that
// space out.
QGroupBox *Group(QWidget *parent, int id) {
  auto *group = new QGroupBox(Label(id).trimmed() + QLatin1Char(' '), parent);
  group->setAccessibleName(Label(id).trimmed());
  return group;
}

// A check box with the spin box it enables, on one row, with its label.
QWidget *Pair(QWidget *parent, QCheckBox *box, QSpinBox *spin, int labelId) {
  // The check box takes the stretch, so the label and spin box stay at the right edge. The label's
  // buddy is the spin box, so its mnemonic focuses the number. The spin box's enabled state is set
  // elsewhere, by UpdateDependents.
  auto *row = new QWidget(parent);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box, 1);
  auto *label = new QLabel(Label(labelId), row);
  label->setBuddy(spin);
  layout->addWidget(label);
  layout->addWidget(spin);
  return row;
}

}  // namespace

// Picks a pair of slider steps from the band the maximum falls in, each band ten times wider than
// the last. For example, 250 falls in the third band and gives {100, 5}. A maximum of 0, or one
// above 1,000,000, falls back to {1, 1}.
TSliderSteps SliderSteps(int maximum) {
  if (maximum <= 10) return {1, 1};
  if (maximum <= 100) return {10, 2};
  if (maximum <= 1000) return {100, 5};
  if (maximum <= 10000) return {1000, 10};
  if (maximum <= 100000) return {10000, 20};
  if (maximum <= 1000000) return {100000, 50};
  return {1, 1};
}

TSiteDialog::TSiteDialog(QWidget *parent, TSiteWalkerCapabilities &capabilities, const QString &url,
                         TSiteDialogMode mode, TOptions &options, bool tlsAvailable, const QString &title)
    : QDialog(parent), caps_(capabilities), options_(options), url_(url), mode_(mode), tlsAvailable_(tlsAvailable) {
  setObjectName(QStringLiteral("SiteForm"));
  // The title must be set before BuildControls, because the header label copies windowTitle().
  QString caption = AccessibleText(title);
  if (mode_ == TSiteDialogMode::ReadOnly) caption += Label(msg::ReadOnly);
  setWindowTitle(caption);
  setAccessibleName(caption);
  setWindowIcon(ApplicationIcon());
  // BuildControls must run first, because LoadFromSnapshot writes into the widgets it creates.
  BuildControls();
  LoadFromSnapshot();
}

void TSiteDialog::BuildControls() {
  auto *outer = new QVBoxLayout(this);
  auto *header = new QLabel(this);
  // The Add mode shows the add-site image, and every other mode shows the edit-site image.
  header->setPixmap(ActionIcon(mode_ == TSiteDialogMode::Add ? TAction::AddSite : TAction::EditSite).pixmap(32, 32));
  auto *headerRow = new QHBoxLayout;
  headerRow->addWidget(header);
  auto *headerText = new QLabel(windowTitle(), this);
  QFont big = headerText->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  headerText->setFont(big);
  headerText->setForegroundRole(QPalette::Link);
  headerRow->addWidget(headerText, 1);
  outer->addLayout(headerRow);

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("SitePages"));
  outer->addWidget(pages_, 1);

  // Misc: the URL and the four walking limits.
  auto *misc = new QWidget(pages_);
  auto *miscLayout = new QVBoxLayout(misc);
  auto *urlRow = new QHBoxLayout;
  urlLabel_ = new QLabel(Label(msg::SiteUrlLabel), misc);
  urlValue_ = new QComboBox(misc);
  urlValue_->setObjectName(QStringLiteral("URLValue"));
  urlValue_->setEditable(true);
  // Typed text never becomes a new list entry. The list holds only the recent URLs loaded in
  // LoadFromSnapshot.
  urlValue_->setInsertPolicy(QComboBox::NoInsert);
  urlValue_->setMinimumWidth(380);
  urlValue_->setAccessibleName(AccessibleText(Label(msg::SiteUrlLabel)).remove(QLatin1Char(':')).trimmed());
  urlLabel_->setBuddy(urlValue_);
  // Enter submits the address as shown, the completion that the box has
  // added to what was typed included: one Enter, not one to take the
  // completion and another for OK.
  urlValue_->installEventFilter(this);
  // The filter is also installed on the line edit, because that child, not the combo box, receives
  // key presses while the text has focus.
  urlValue_->lineEdit()->installEventFilter(this);
  urlRow->addWidget(urlLabel_);
  urlRow->addWidget(urlValue_, 1);
  miscLayout->addLayout(urlRow);
  // Two groups of two sliders each. i = pair * 2 + k maps them to 0..3, for example pair 1 with k
  // 0 gives slider 2 (depth per page). The object names run TrackBar1 to TrackBar4.
  for (int pair = 0; pair < 2; ++pair) {
    auto *group = Group(misc, pair == 0 ? msg::SitesWalking : msg::EachSiteExploring);
    auto *groupLayout = new QVBoxLayout(group);
    for (int k = 0; k < 2; ++k) {
      const int i = pair * 2 + k;
      sliderLabels_[i] = new QLabel(group);
      sliders_[i] = new QSlider(Qt::Horizontal, group);
      sliders_[i]->setObjectName(QStringLiteral("TrackBar%1").arg(i + 1));
      sliders_[i]->setTickPosition(QSlider::TicksBelow);
      sliderLabels_[i]->setBuddy(sliders_[i]);
      // Any slider move rewrites all four labels. The ranges and values set later in
      // LoadFromSnapshot reach the labels through this connection too.
      connect(sliders_[i], &QSlider::valueChanged, this, [this] { UpdateSliderLabels(); });
      groupLayout->addWidget(sliderLabels_[i]);
      groupLayout->addWidget(sliders_[i]);
    }
    miscLayout->addWidget(group);
  }
  miscLayout->addStretch(1);
  pages_->addTab(misc, Caption(msg::SiteMiscTab));

  // Advanced: walking options and handled technologies.
  auto *advanced = new QWidget(pages_);
  auto *advancedLayout = new QHBoxLayout(advanced);
  auto *walking = Group(advanced, msg::WalkingOptions);
  auto *walkingLayout = new QVBoxLayout(walking);
  handleRedirects_ = Check(walking, msg::HTTPRedirectsSupport, "CHandleRedirects");
  // The range 1..40 keeps the value inside the std::uint8_t that SaveToSnapshot casts it to.
  rebounds_ = Spin(walking, 1, 40, 1, "CRebounds", Label(msg::MaxBounces));
  walkingLayout->addWidget(Pair(walking, handleRedirects_, rebounds_, msg::MaxBounces));
  handleMetaRedirects_ = Check(walking, msg::MetaRefreshRedirectsSupport, "CHandleMetaRedirects");
  searchRedirectedLinks_ = Check(walking, msg::ScriptedRedirectsSupport, "CSearchForRedirectedLinks");
  handleSsl_ = Check(walking, msg::SecureSitesSupportSSL, "CHandleSSL");
  noEvasion_ = Check(walking, msg::AntiEvasionMode, "CNoEvasion");
  for (auto *box : {handleMetaRedirects_, searchRedirectedLinks_, handleSsl_, noEvasion_}) walkingLayout->addWidget(box);
  auto *exploring = Group(advanced, msg::ExploringOptions);
  auto *exploringLayout = new QVBoxLayout(exploring);
  preClean_ = Check(exploring, msg::PreemptiveCleaning, "CPreClean");
  exploringLayout->addWidget(preClean_);
  limitSize_ = Check(exploring, msg::ExcludeLargeDocuments, "CLimitSize");
  maxSize_ = Spin(exploring, 5, 2000, 5, "CMaxSize", Label(msg::MaxSizeKB));
  exploringLayout->addWidget(Pair(exploring, limitSize_, maxSize_, msg::MaxSizeKB));
  limitMimeType_ = Check(exploring, msg::FilterMediaType, "CLimitMimeType");
  extensionFilter_ = Check(exploring, msg::FilterExtension, "CExtensionFilter");
  exploringLayout->addWidget(limitMimeType_);
  exploringLayout->addWidget(extensionFilter_);
  retry_ = Spin(exploring, 0, 20, 1, "CWalkerRetry", Label(msg::RetriesError));
  auto *retryRow = new QFormLayout;
  retryRow->addRow(Label(msg::RetriesError), retry_);
  exploringLayout->addLayout(retryRow);
  walkingLayout->addStretch(1);
  exploringLayout->addStretch(1);
  auto *technologies = Group(advanced, msg::HandledTechnologies);
  auto *techLayout = new QVBoxLayout(technologies);
  cookieManager_ = Check(technologies, msg::ActivateCookiesManager, "CCookieManager");
  handleFrames_ = Check(technologies, msg::FramesIframesSupport, "CHandleIFrames");
  handleCdata_ = Check(technologies, msg::CdataFieldsSupport, "CHandleCDATA");
  handleXml_ = Check(technologies, msg::XMLFeedsRssAtom, "CHandleXML");
  compressed_ = Check(technologies, msg::CompressedSitesSupport, "CCompressedSite");
  forceEncode_ = Check(technologies, msg::ForceURLEncoding, "CForceEncode");
  for (auto *box : {cookieManager_, handleFrames_, handleCdata_, handleXml_, compressed_, forceEncode_})
    techLayout->addWidget(box);
  techLayout->addStretch(1);
  auto *leftColumn = new QVBoxLayout;
  leftColumn->addWidget(walking);
  leftColumn->addWidget(exploring);
  advancedLayout->addLayout(leftColumn, 1);
  advancedLayout->addWidget(technologies, 1);
  pages_->addTab(advanced, Caption(msg::Advanced));

  // Collecting.
  auto *collecting = new QWidget(pages_);
  auto *collectingLayout = new QVBoxLayout(collecting);
  auto *extra = Group(collecting, msg::CollectingExtraMethods);
  auto *extraLayout = new QVBoxLayout(extra);
  imPresence_ = Check(extra, msg::CollectPresenceInformationToo, "CFinderIMPresence");
  extraCar_ = Check(extra, msg::CleanEntitiesErrors, "CExtraCar2");
  extraLayout->addWidget(imPresence_);
  extraLayout->addWidget(extraCar_);
  auto *cleaning = Group(collecting, msg::Cleaning);
  auto *cleaningLayout = new QVBoxLayout(cleaning);
  clean_ = Check(cleaning, msg::CleanCharacters, "CClean2");
  decode_ = Check(cleaning, msg::TryDecode, "CDecode2");
  cleaningLayout->addWidget(clean_);
  cleaningLayout->addWidget(decode_);
  auto *counter = Group(collecting, msg::AntiPoisoner);
  auto *counterLayout = new QVBoxLayout(counter);
  poisoner_ = Check(counter, msg::ActivateProtection, "CPoisoner2");
  poisonerLimit_ = Spin(counter, 10, 500, 1, "CPoisonerLimit2", Label(msg::MaxNumberIMsBefore));
  counterLayout->addWidget(Pair(counter, poisoner_, poisonerLimit_, msg::MaxNumberIMsBefore));
  collectingLayout->addWidget(extra);
  collectingLayout->addWidget(cleaning);
  collectingLayout->addWidget(counter);
  collectingLayout->addStretch(1);
  pages_->addTab(collecting, Caption(msg::Collecting));

  buttons_ = new QDialogButtonBox(this);
  auto *ok = buttons_->addButton(Caption(msg::OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setAccessibleName(AccessibleText(ok->text()));
  ok->setDefault(true);
  auto *cancel = buttons_->addButton(Caption(msg::Cancel), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setAccessibleName(AccessibleText(cancel->text()));
  // A standard Help button is used so helpRequested fires, but its text is replaced with the
  // catalog caption.
  auto *help = buttons_->addButton(QDialogButtonBox::Help);
  help->setText(Caption(msg::OnlineHelp));
  help->setAccessibleName(AccessibleText(help->text()));
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons_, &QDialogButtonBox::helpRequested, this,
          [] { DesktopUrlOpener().OpenUrl(DecorateLink(GetCatalogText(msg::SiteEditHelpPageAddress), "SiteForm")); });
  outer->addWidget(buttons_);

  // These are the three boxes that gate a spin box: redirects gate the maximum number of bounces,
  // size limiting gates the maximum size, and protection gates the limit.
  for (auto *box : {handleRedirects_, limitSize_, poisoner_})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateDependents(); });
}

void TSiteDialog::LoadFromSnapshot() {
  // Pointers into the snapshot, in slider order, so the loop below can both read each limit and
  // write it back clamped.
  std::array<std::int32_t *, 4> limits{&caps_.WalkerDefaultDepthSite, &caps_.WalkerDefaultMaxSite,
                                       &caps_.WalkerDefaultDepthPage, &caps_.WalkerDefaultMaxPage};
  for (std::size_t i = 0; i < 4; ++i) {
    const int maximum = std::max(0, options_.GetInt(kAllowedKeys[i]));
    const TSliderSteps steps = SliderSteps(maximum);
    sliders_[i]->setRange(0, maximum);
    sliders_[i]->setTickInterval(steps.TickFrequency);
    sliders_[i]->setPageStep(steps.PageStep);
    // The snapshot itself is clamped to what the options allow.
    *limits[i] = std::clamp(*limits[i], 0, maximum);
    sliders_[i]->setValue(*limits[i]);
    // UpdateSliderLabels at the end of this method sets the same name again, together with the
    // label text.
    sliders_[i]->setAccessibleName(Label(kSliderLabelIds[i], {FromQ(FormatCount(*limits[i]))}));
  }
  handleRedirects_->setChecked(caps_.AgentHandleRedirects);
  rebounds_->setValue(caps_.AgentMaxRedirects);
  handleMetaRedirects_->setChecked(caps_.AgentHandleMetaRedirects);
  searchRedirectedLinks_->setChecked(caps_.AgentHandleScriptedRedirects);
  handleSsl_->setChecked(caps_.AgentHandleSSL);
  noEvasion_->setChecked(caps_.WalkerNoEvasion);
  preClean_->setChecked(caps_.ScannerPreClean);
  limitSize_->setChecked(caps_.ScannerLimitSize);
  maxSize_->setValue(caps_.ScannerMaxSize);
  limitMimeType_->setChecked(caps_.ScannerLimitMimeType);
  extensionFilter_->setChecked(caps_.ScannerExtensionFilter);
  retry_->setValue(caps_.AgentRetry);
  cookieManager_->setChecked(caps_.AgentCookiesManagerUse);
  handleFrames_->setChecked(caps_.AgentHandleFrames);
  handleCdata_->setChecked(caps_.AgentHandleCDATA);
  handleXml_->setChecked(caps_.AgentHandleXML);
  compressed_->setChecked(caps_.AgentHandleCompressed);
  forceEncode_->setChecked(caps_.AgentForceEncode);
  imPresence_->setChecked(caps_.FinderIMPresence);
  extraCar_->setChecked(caps_.ExtraCar);
  clean_->setChecked(caps_.Clean);
  decode_->setChecked(caps_.Decode);
  poisoner_->setChecked(caps_.AntiPoisonerUse);
  poisonerLimit_->setValue(caps_.AntiPoisonerLimit);

  // The URL box: the recent URLs, with the mode's text first and selected.
  TMRHList &recent = options_.RecentUrls();
  QString shown = url_;
  // With several sites the box shows the catalog's multiple-selection text instead of any one
  // address.
  if (mode_ == TSiteDialogMode::SeveralSites) shown = Label(msg::MultipleSelection);
  // A new site with no address starts from the scheme text. The focus step in Execute compares
  // against kNewAddressText, so this literal and that constant must stay equal.
  if (mode_ == TSiteDialogMode::Add && shown.isEmpty()) shown = QStringLiteral("http://");
  // Looked up before the items are added, to choose which recent entry is current.
  const std::size_t at = recent.IndexOf(FromQ(shown));
  for (std::size_t i = 0; i < recent.Count(); ++i) urlValue_->addItem(UrlKindIcon(recent.IconIndex(i)), ToQ(recent.Item(i)));
  // The address being typed shows the image of its kind too.
  auto *kindIcon = new QAction(urlValue_);
  kindIcon->setObjectName(QStringLiteral("URLKindIcon"));
  urlValue_->lineEdit()->addAction(kindIcon, QLineEdit::LeadingPosition);
  const auto showKind = [this, kindIcon](const QString &text) {
    // The image kind is worked out from the text itself, with the catalog's multiple-selection
    // text passed in, so that text gets its own kind.
    kindIcon->setIcon(UrlKindIcon(RecentUrlIconIndex(FromQ(text), GetCatalogText(msg::MultipleSelection))));
  };
  // kindIcon is the connection's context, so the connection ends when the action is destroyed
  // together with the combo box.
  connect(urlValue_, &QComboBox::editTextChanged, kindIcon, showKind);
  urlValue_->setCurrentIndex(static_cast<int>(at));
  // Setting the current index replaces the edit text with that item. Setting the text afterwards
  // puts the mode's text back in the box.
  urlValue_->setEditText(shown);
  // Called directly so the image is set whether or not the two calls above emitted a text change.
  showKind(shown);

  const bool editable = mode_ != TSiteDialogMode::ReadOnly;
  // findChildren searches recursively, so this reaches the controls inside every group on every
  // page. Only check boxes, spin boxes and sliders are affected, so labels stay enabled.
  for (auto *page : pages_->findChildren<QWidget *>())
    if (qobject_cast<QCheckBox *>(page) || qobject_cast<QSpinBox *>(page) || qobject_cast<QSlider *>(page))
      page->setEnabled(editable);
  // The address can be changed only when adding or editing one site. It stays fixed in read-only
  // and several-site modes.
  urlValue_->setEnabled(mode_ == TSiteDialogMode::Add || mode_ == TSiteDialogMode::Edit);
  urlLabel_->setEnabled(mode_ != TSiteDialogMode::SeveralSites);
  buttons_->findChild<QPushButton *>(QStringLiteral("OKButton"))->setEnabled(editable);
  // With several sites the Cancel button is disabled, so the window closes through OK.
  buttons_->findChild<QPushButton *>(QStringLiteral("CancelButton"))->setEnabled(mode_ != TSiteDialogMode::SeveralSites);
  // Runs after the loop above, so missing TLS disables the SSL box in every mode.
  if (!tlsAvailable_) handleSsl_->setEnabled(false);
  // Must follow the loop above, which enabled every spin box. This call disables the three whose
  // check box is clear.
  UpdateDependents();
  UpdateSliderLabels();
  pages_->setCurrentIndex(0);
}

// Each gated spin box is enabled only when the dialog can be edited and its check box is checked.
// In read-only mode all three stay disabled whatever the boxes show.
void TSiteDialog::UpdateDependents() {
  const bool editable = mode_ != TSiteDialogMode::ReadOnly;
  rebounds_->setEnabled(editable && handleRedirects_->isChecked());
  maxSize_->setEnabled(editable && limitSize_->isChecked());
  poisonerLimit_->setEnabled(editable && poisoner_->isChecked());
}

// The count is formatted once and used both as the visible label and as the slider's accessible
// name, so screen readers hear the current value.
void TSiteDialog::UpdateSliderLabels() {
  for (std::size_t i = 0; i < 4; ++i) {
    const QString text = Label(kSliderLabelIds[i], {FromQ(FormatCount(sliders_[i]->value()))});
    sliderLabels_[i]->setText(text);
    sliders_[i]->setAccessibleName(text);
  }
}

// Mirrors LoadFromSnapshot field by field, so a new control needs a line in both places. The
// address is not written here; Execute keeps it in url_.
void TSiteDialog::SaveToSnapshot() {
  caps_.WalkerDefaultDepthSite = sliders_[0]->value();
  caps_.WalkerDefaultMaxSite = sliders_[1]->value();
  caps_.WalkerDefaultDepthPage = sliders_[2]->value();
  caps_.WalkerDefaultMaxPage = sliders_[3]->value();
  caps_.AgentHandleRedirects = handleRedirects_->isChecked();
  caps_.AgentMaxRedirects = static_cast<std::uint8_t>(rebounds_->value());
  caps_.AgentHandleMetaRedirects = handleMetaRedirects_->isChecked();
  caps_.AgentHandleScriptedRedirects = searchRedirectedLinks_->isChecked();
  caps_.AgentHandleSSL = handleSsl_->isChecked();
  caps_.WalkerNoEvasion = noEvasion_->isChecked();
  caps_.ScannerPreClean = preClean_->isChecked();
  caps_.ScannerLimitSize = limitSize_->isChecked();
  caps_.ScannerMaxSize = maxSize_->value();
  caps_.ScannerLimitMimeType = limitMimeType_->isChecked();
  caps_.ScannerExtensionFilter = extensionFilter_->isChecked();
  caps_.AgentRetry = retry_->value();
  caps_.AgentCookiesManagerUse = cookieManager_->isChecked();
  caps_.AgentHandleFrames = handleFrames_->isChecked();
  caps_.AgentHandleCDATA = handleCdata_->isChecked();
  caps_.AgentHandleXML = handleXml_->isChecked();
  caps_.AgentHandleCompressed = compressed_->isChecked();
  caps_.AgentForceEncode = forceEncode_->isChecked();
  caps_.FinderIMPresence = imPresence_->isChecked();
  caps_.ExtraCar = extraCar_->isChecked();
  caps_.Clean = clean_->isChecked();
  caps_.Decode = decode_->isChecked();
  caps_.AntiPoisonerUse = poisoner_->isChecked();
  caps_.AntiPoisonerLimit = poisonerLimit_->value();
}

bool TSiteDialog::Execute() {
  // A notice is shown before the dialog, only for several sites and only while the
  // AlertOnMultiSite option is set. The option key is passed to ShowAlert.
  if (mode_ == TSiteDialogMode::SeveralSites && options_.GetBool("AlertOnMultiSite")) {
    TTaskDialog notice(this);
    notice.setObjectName(QStringLiteral("InformMultiSitetDlg"));
    notice.SetTitle(windowTitle());
    notice.SetInstruction(DialogText(msg::MultiSitesSetting));
    notice.SetContent(DialogText(msg::FollowingWindowPleaseSpecify));
    notice.SetIcon(TTaskIcon::Information);
    notice.SetButtons({kTaskOk});
    ShowAlert(options_, "AlertOnMultiSite", notice, 68, kTaskOk);
  }
  // Typing goes to the address at once: after the "http://" of a new site,
  // over the whole address of another.
  // (Once the dialog shows: a hidden window takes no focus.)
  if (urlValue_->isEnabled()) {
    // Queued with a zero delay, so it runs inside exec's event loop once the window is visible. A
    // hidden window cannot take focus.
    QTimer::singleShot(0, urlValue_, [this] {
      urlValue_->setFocus(Qt::OtherFocusReason);
      QLineEdit *edit = urlValue_->lineEdit();
      // For a new site the caret goes after the scheme with nothing selected, so typing continues
      // the address. Any other text is selected whole, so typing replaces it.
      if (edit->text() == QLatin1String(kNewAddressText))
        edit->end(false);
      else
        edit->selectAll();
    });
  }
  const bool accepted = exec() == QDialog::Accepted;
  // The trimmed address is taken whether the dialog was accepted or cancelled.
  url_ = urlValue_->currentText().trimmed();
  // The snapshot is written only on OK, so a cancelled dialog leaves the control values unsaved.
  // The clamp in LoadFromSnapshot has already been applied by then.
  if (accepted) SaveToSnapshot();
  // Called on both outcomes, after the address has been read.
  options_.RecentUrls().RemovePlaceholder();
  return accepted;
}

bool TSiteDialog::eventFilter(QObject *watched, QEvent *event) {
  // Only key presses on the address box or its line edit are handled here. Everything else goes to
  // the base filter.
  if (event->type() != QEvent::KeyPress || !urlValue_ || (watched != urlValue_ && watched != urlValue_->lineEdit()))
    return QDialog::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  // Return and keypad Enter both count, and the keypad modifier is ignored. Enter with Shift, Ctrl
  // or Alt falls through to normal handling.
  const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                     (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!enter) return QDialog::eventFilter(watched, event);
  QPushButton *ok = buttons_->findChild<QPushButton *>(QStringLiteral("OKButton"));
  // Clicking OK accepts the text as it stands, including any completion the box has added.
  if (ok && ok->isEnabled()) ok->click();
  // Enter is consumed even when OK is disabled, as in read-only mode, so it never reaches another
  // button.
  return true;
}

}  // namespace skimbolt::gui
