/*
 * Implements the session commands' dialogs and the clipboard over Qt widgets. Each dialog method
 * builds a modal dialog on the stack over the stored parent and runs it to completion before
 * returning the answer. It first opens a TNormalCursor, so an active busy override cursor gives
 * way to the arrow until the method returns. Task dialogs get their three texts through SetTexts
 * and an object name from DialogName, which matches the instruction text against a fixed table of
 * catalog messages. Open and save both go through ChooseFile, which builds Qt name filters from
 * the pipe-separated filter string and picks the start folder through StartFolder.
 */
#include "adapters/QtSessionUi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

#include <stdexcept>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "dialogs/SiteDialog.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

namespace {

// While a window asks the user something, the normal cursor replaces the
// busy one of a long operation.
class TNormalCursor {
 public:
  // The arrow is pushed only when some override cursor is already set. With none, nothing is
  // pushed and the destructor restores nothing, so the override stack stays balanced.
  TNormalCursor() : active_(QApplication::overrideCursor() != nullptr) {
    if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~TNormalCursor() {
    if (active_) QApplication::restoreOverrideCursor();
  }
  // Not copyable, since each copy would pop the override stack once more.
  TNormalCursor(const TNormalCursor &) = delete;
  TNormalCursor &operator=(const TNormalCursor &) = delete;

 private:
  bool active_;
};

// The object names of the session and export dialogs, by their instruction,
// so that screen readers and desktop automation tell them apart.
QString DialogName(const TAlertTexts &texts, const char *fallback) {
  // The full instruction text is compared with the catalog text of each id, in table order, and
  // the first equal entry wins. An instruction that matches none gets the fallback. Several ids
  // share one name: UnableReadFile and FileNotFound both give ErrorOpenSessionDlg.
  static constexpr struct {
    int instructionId;
    const char *name;
  } kNames[] = {
      {msg::OpeningSessionFileInstruction, "OpenSessionDlg"},
      {msg::SavingSessionFileInstruction, "SaveSessionDlg"},
      {msg::UnableReadFile, "ErrorOpenSessionDlg"},
      {msg::FileNotFound, "ErrorOpenSessionDlg"},
      {msg::UnableSaveFile, "ErrorSaveSessionDlg"},
      {msg::FileSuccessfullyLoaded, "InformOpenSessionDlg"},
      {msg::UnablePasteData, "NonPastableDatasDlg"},
      {msg::FilePartiallyImported, "InformIncompleteImportDlg"},
      {msg::ExportedData, "PastedDatasDlg"},
      {msg::SessionRepaired, "InformOpenSessionDlg"},  // loaded after repair
  };
  for (const auto &entry : kNames)
    if (texts.Instruction == GetCatalogText(entry.instructionId)) return QString::fromLatin1(entry.name);
  return QString::fromLatin1(fallback);
}

// The folder a file dialog opens in: the remembered one, unless it is gone
// or is still the program's own folder (where the remembered folder starts
// out, and where nobody keeps their files): then the user's documents, or
// home when there are none.
QString StartFolder(const QString &remembered) {
  // Canonical paths are compared, so a remembered folder that reaches the program's folder through
  // a symbolic link still counts as the program's folder.
  const QDir program(QCoreApplication::applicationDirPath());
  if (!remembered.isEmpty()) {
    const QDir folder(remembered);
    if (folder.exists() && folder.canonicalPath() != program.canonicalPath()) return folder.absolutePath();
  }
  // writableLocation gives an empty string when the platform knows no documents folder. That case,
  // and a documents folder that does not exist, fall through to home.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

void SetTexts(TTaskDialog &dialog, const TAlertTexts &texts) {
  dialog.SetTitle(DialogText(texts.Title));
  dialog.SetInstruction(DialogText(texts.Instruction));
  dialog.SetContent(DialogText(texts.Content));
}

}  // namespace

QStringList QtNameFilters(const std::string &filter) {
  const QStringList parts = ToQ(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      // Duplicates are skipped in first-seen order: as typed, then lower case, then upper case. So
      // "*.txt" yields only "*.txt *.TXT".
      for (const QString &variant : {trimmed, trimmed.toLower(), trimmed.toUpper()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

TQtSessionDialogs::TQtSessionDialogs(QWidget *parent, TOptions &options, bool tlsAvailable,
                                     std::function<bool()> confirmClose)
    : parent_(parent), options_(options), tlsAvailable_(tlsAvailable), confirmClose_(std::move(confirmClose)) {}

// With no close question supplied, the session may always be closed.
bool TQtSessionDialogs::ConfirmCloseSession() {
  TNormalCursor cursor;
  return confirmClose_ ? confirmClose_() : true;
}

int TQtSessionDialogs::AskChoice(const TAlertTexts &texts, const std::vector<std::string> &links) {
  TNormalCursor cursor;
  TTaskDialog dialog(parent_);
  dialog.setObjectName(DialogName(texts, "SessionQuestionDlg"));
  SetTexts(dialog, texts);
  dialog.SetIcon(TTaskIcon::Question);
  // The standard buttons are cleared, so the command links are the only answers offered. The
  // result is Execute's value as it stands.
  dialog.SetButtons({});
  for (const std::string &link : links) dialog.AddCommandLink(DialogText(link));
  return dialog.Execute();
}

std::optional<std::string> TQtSessionDialogs::ChooseFile(const TFileDialogRequest &request, bool save) {
  TNormalCursor cursor;
  QFileDialog dialog(parent_);
  dialog.setObjectName(QString::fromLatin1(save ? "SaveDialog" : "OpenDialog"));
  // The program's own dialog: the same on every desktop, and driven by the tests.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  // An empty request title falls back to the catalog's open or save caption.
  dialog.setWindowTitle(request.Title.empty() ? Label(save ? msg::SaveSessionAs : msg::OpenSessionFile)
                                              : ToQ(request.Title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving always accepts a new name. Opening requires an existing file only when the request says
  // so.
  dialog.setFileMode(save ? QFileDialog::AnyFile : (request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  // The overwrite question stays on unless the request turns it off.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmReplace);
  const QStringList filters = QtNameFilters(request.Filter);
  // When no pattern pairs were found, Qt's default filter stays in place.
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (save && !request.DefaultSuffix.empty()) {
    // A name typed without extension gets the first filter's; under the
    // other filters (all files) it is kept as typed.
    const QString suffix = ToQ(request.DefaultSuffix);
    dialog.setDefaultSuffix(suffix);
    // (The filter comes as the list shows it: without its pattern details.)
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, suffix, filters](const QString &chosen) {
      // With HideNameFilterDetails set, the signal carries only the description. A prefix test
      // against the full first filter therefore recognises it: choosing "Text" matches "Text
      // (*.txt *.TXT)" and keeps the suffix.
      const bool first = !chosen.isEmpty() && filters.front().startsWith(chosen);
      dialog.setDefaultSuffix(first ? suffix : QString());
    });
  }
  dialog.setDirectory(StartFolder(ToQ(request.Folder)));
  // A cancelled dialog, an empty selection or an empty first path all give nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  if (chosen.isEmpty()) return std::nullopt;
  // The path is made absolute, and cleanPath removes "." and ".." parts and doubled separators
  // before the conversion back.
  return FromQ(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

std::optional<std::string> TQtSessionDialogs::ChooseOpenFile(const TFileDialogRequest &request) {
  return ChooseFile(request, false);
}

std::optional<std::string> TQtSessionDialogs::ChooseSaveFile(const TFileDialogRequest &request) {
  return ChooseFile(request, true);
}

void TQtSessionDialogs::ShowError(const TAlertTexts &texts) {
  TNormalCursor cursor;
  TTaskDialog dialog(parent_);
  dialog.setObjectName(DialogName(texts, "ErrorDlg"));
  SetTexts(dialog, texts);
  dialog.SetIcon(TTaskIcon::Error);
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
}

bool TQtSessionDialogs::ShowNotice(const TAlertTexts &texts) {
  TNormalCursor cursor;
  TTaskDialog dialog(parent_);
  dialog.setObjectName(DialogName(texts, "NoticeDlg"));
  SetTexts(dialog, texts);
  dialog.SetIcon(TTaskIcon::Information);
  dialog.SetButtons({kTaskOk});
  dialog.SetVerificationText(texts.CheckBox.empty() ? QString() : DialogText(texts.CheckBox));
  dialog.Execute();
  // True only when a check box was offered and the user ticked it.
  return !texts.CheckBox.empty() && dialog.VerificationChecked();
}

void TQtSessionDialogs::EditSitesOptions(const std::string &caption, TSiteWalkerCapabilities &capabilities) {
  TNormalCursor cursor;
  // The dialog's own result is not read, so its edits reach the caller only through the
  // capabilities passed by reference.
  TSiteDialog dialog(parent_, capabilities, QString(), TSiteDialogMode::SeveralSites, options_, tlsAvailable_,
                     AccessibleText(ToQ(caption)));
  dialog.Execute();
}

std::optional<std::string> TQtClipboard::GetText() {
  const QClipboard *clipboard = QGuiApplication::clipboard();
  const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
  // No clipboard, no data, or data without a text format all give nullopt.
  if (!data || !data->hasText()) return std::nullopt;
  return FromQ(data->text());
}

bool TQtClipboard::SetText(std::string_view text) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  const QString value = ToQ(text);
  clipboard->setText(value);
  // The text is read back, so the result is true only when the clipboard now holds exactly this
  // text.
  return clipboard->text() == value;
}

void TQtClipboard::Clear() {
  if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->clear();
}

}  // namespace skimbolt::gui
