#pragma once
// The task dialog used by every question and notice of the program: a title,
// a main instruction, a content text (catalog "\n" marks are line breaks;
// links open in the browser), an icon, standard buttons with their return
// codes, command links returning 100, 101, 102..., a verification check box,
// a footer and a progress bar that closes the dialog when it reaches 101.
// Main thread; modal.

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace skimbolt::gui {

enum class TTaskIcon { None = 0, Information = 1, Warning = 2, Error = 3, Question = 4 };

// Return codes of the standard buttons.
inline constexpr int kTaskOk = 1;
inline constexpr int kTaskCancel = 2;
inline constexpr int kTaskYes = 6;
inline constexpr int kTaskNo = 7;
inline constexpr int kTaskClose = 8;
// The first command link; the next ones follow.
inline constexpr int kTaskFirstCommandLink = 100;
// Progress value that closes a dialog showing a progress bar.
inline constexpr int kTaskProgressDone = 101;

class TTaskDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TTaskDialog(QWidget *parent = nullptr);

  void SetTitle(const QString &title);
  void SetInstruction(const QString &instruction);
  // Plain text with real line breaks (see DialogText), or rich text with links.
  void SetContent(const QString &content);
  // Plain text whatever it holds: for texts that carry outside words (an
  // update server's release names), which must never become markup or links.
  void SetPlainContent(const QString &content);
  void SetIcon(TTaskIcon icon);
  // Standard buttons by return code (kTaskOk, kTaskYes...), in order.
  void SetButtons(const std::vector<int> &codes);
  // A command link: the first line is its caption, the rest its note. Returns
  // its return code.
  int AddCommandLink(const QString &text);
  // Empty: no check box.
  void SetVerificationText(const QString &text);
  void SetFooter(const QString &footer);
  void SetProgressVisible(bool visible);
  // 0..100; kTaskProgressDone closes the dialog with that code.
  void SetProgress(int value);

  // Shows the dialog modally; the code of the button or link chosen, or
  // kTaskCancel when it was closed otherwise.
  int Execute();
  bool VerificationChecked() const;
  int Result() const noexcept { return result_; }

  // Re-labels the standard buttons from the catalog.
  void ApplyTexts();

 protected:
  void reject() override;

 private:
  void Finish(int code);

  QLabel *icon_;
  QLabel *instruction_;
  QLabel *content_;
  QVBoxLayout *links_;
  QCheckBox *verification_;
  QLabel *footer_;
  QProgressBar *progress_;
  QDialogButtonBox *buttons_;
  std::vector<int> codes_;
  int nextLink_ = kTaskFirstCommandLink;
  int result_ = kTaskCancel;
};

}  // namespace skimbolt::gui
