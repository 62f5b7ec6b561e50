#pragma once
// The site settings dialog: the URL of a site and the per-site part of its
// walking options, in four modes (add, edit, several sites, read-only). It
// edits a capabilities snapshot it does not own and a URL text; the caller
// applies them through the add-site operation, which validates the URL.
// Main thread; modal.

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;
class QDialogButtonBox;

namespace skimbolt {
class TMRHList;
class TOptions;
class TSiteWalkerCapabilities;
}  // namespace skimbolt

namespace skimbolt::gui {

enum class TSiteDialogMode : int { Add = 0, Edit = 1, SeveralSites = 2, ReadOnly = 3 };

// Tick frequency and page step of a limit slider from its maximum.
struct TSliderSteps {
  int TickFrequency;
  int PageStep;
};
TSliderSteps SliderSteps(int maximum);

class TSiteDialog final : public QDialog {
  Q_OBJECT
 public:
  TSiteDialog(QWidget *parent, TSiteWalkerCapabilities &capabilities, const QString &url, TSiteDialogMode mode,
              TOptions &options, bool tlsAvailable, const QString &title);

  // Shows the dialog modally; true for OK (the snapshot is then written).
  bool Execute();
  QString Url() const { return url_; }

 protected:
  // Enter in the address box is OK.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void BuildControls();
  void LoadFromSnapshot();
  void SaveToSnapshot();
  void UpdateDependents();
  void UpdateSliderLabels();

  TSiteWalkerCapabilities &caps_;
  TOptions &options_;
  QString url_;
  TSiteDialogMode mode_;
  bool tlsAvailable_;

  QTabWidget *pages_ = nullptr;
  QComboBox *urlValue_ = nullptr;
  QLabel *urlLabel_ = nullptr;
  std::array<QSlider *, 4> sliders_{};
  std::array<QLabel *, 4> sliderLabels_{};
  QCheckBox *handleRedirects_ = nullptr, *handleMetaRedirects_ = nullptr, *searchRedirectedLinks_ = nullptr,
            *handleSsl_ = nullptr, *noEvasion_ = nullptr, *preClean_ = nullptr, *limitSize_ = nullptr,
            *limitMimeType_ = nullptr, *extensionFilter_ = nullptr, *cookieManager_ = nullptr,
            *handleFrames_ = nullptr, *handleCdata_ = nullptr, *handleXml_ = nullptr, *compressed_ = nullptr,
            *forceEncode_ = nullptr, *imPresence_ = nullptr, *extraCar_ = nullptr, *clean_ = nullptr,
            *decode_ = nullptr, *poisoner_ = nullptr;
  QSpinBox *rebounds_ = nullptr, *maxSize_ = nullptr, *retry_ = nullptr, *poisonerLimit_ = nullptr;
  QDialogButtonBox *buttons_ = nullptr;
};

}  // namespace skimbolt::gui
