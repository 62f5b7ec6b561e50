/*
 * Runs every file export the same way: it chooses a save file and remembers its folder in
 * FavoriteDir, marks the operation running, builds the text, sheets or grid against a progress
 * object, and writes the result. Finish then clears the running flag and shows the error dialog on
 * failure. Clipboard exports skip the file and the running flag and go through ToClipboard. Text
 * and template writes take the byte-order-mark option.
 */
#include "export/ExportOperations.h"

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "export/ResultExports.h"
#include "platform/AsciiText.h"

namespace skimbolt {

TExportOperations::TExportOperations(TProgram &program, const THTFTemplateList &templates, ISessionDialogs &dialogs,
                                     IClipboard &clipboard)
    : program_(program), templates_(templates), dialogs_(dialogs), clipboard_(clipboard) {}

namespace {

// Only a to z change; every other byte, including UTF-8 sequences, stays as it is.
std::string UpperAscii(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// A zero filterId gives the dialog no filter.
std::string TExportOperations::ChooseFile(int filterId, const std::string &title, const char *extension) {
  TFileDialogRequest request;
  request.Title = title;
  request.Filter = filterId != 0 ? GetCatalogText(filterId) : std::string();
  return ChooseFile(request, extension);
}

// The template filter is joined in front of the all-files filter by "|", so it is listed first. An
// empty recommended extension leaves only all files and no default suffix.
std::string TExportOperations::ChooseTemplateFile(int titleId, std::size_t templateIndex) {
  TFileDialogRequest request;
  request.Title = FormatCatalog(GetCatalogText(titleId), {templates_.DisplayName(templateIndex)});
  const std::string extension = templates_.RecommendedExtension(templateIndex);
  request.Filter = GetCatalogText(msg::AllFilesFilter);
  if (!extension.empty()) {
    const std::string upper = UpperAscii(extension);
    request.Filter =
        FormatCatalog(GetCatalogText(msg::TemplateFilter), {upper, extension, upper}) + "|" + request.Filter;
    request.DefaultSuffix = extension;
  }
  return ChooseFile(request, nullptr);
}

// A null or empty path counts as cancelled and leaves FavoriteDir alone. The folder kept is the
// path up to and including its last '/', or "./" when there is none. The extension is looked for
// anywhere in the lower-cased path: "Report.TXT" keeps its name for ".txt", while "notes" becomes
// "notes.txt".
std::string TExportOperations::ChooseFile(TFileDialogRequest request, const char *extension) {
  request.Folder = program_.Options->GetString("FavoriteDir");
  request.ConfirmReplace = true;
  auto path = dialogs_.ChooseSaveFile(request);
  if (!path || path->empty()) return {};
  const auto slash = path->find_last_of('/');
  program_.Options->SetParameter("FavoriteDir", slash == std::string::npos ? std::string("./") : path->substr(0, slash + 1));
  if (extension != nullptr && LowerAsciiText(*path).find(extension) == std::string::npos) *path += extension;
  return *path;
}

bool TExportOperations::ByteOrderMark() const { return program_.Options->GetBool("ExportByteOrderMark"); }

// Every export that got past its dialog ends here, so running_ returns to false on success and
// failure alike.
bool TExportOperations::Finish(bool ok) {
  running_ = false;
  if (!ok) dialogs_.ShowError(CatalogAlertTexts(msg::Exporting, msg::UnableSaveFile, msg::FileNotWritablePlease));
  return ok;
}

// A failed SetText goes through Finish to show the export error. Success leaves running_ alone,
// since clipboard exports never set it.
bool TExportOperations::ToClipboard(const std::string &text) {
  clipboard_.Clear();
  if (!clipboard_.SetText(text)) return Finish(false);
  TOptions &options = *program_.Options;
  // The notice shows only while AlertOnPastedDatas is on. With CheckForAlert on, it carries the
  // do-not-inform box, and ticking that box turns AlertOnPastedDatas off; otherwise the option is
  // not changed.
  if (options.GetBool("AlertOnPastedDatas")) {
    const bool master = options.GetBool("CheckForAlert");
    TAlertTexts texts = CatalogAlertTexts(msg::ClipBoard, msg::ExportedData, msg::DataYouveChosenExport);
    if (master) texts.CheckBox = GetCatalogText(msg::DoNotInformNext);
    const bool checked = dialogs_.ShowNotice(texts);
    if (master) options.SetParameter("AlertOnPastedDatas", !checked);
  }
  return true;
}

// Cancelling returns false before running_ is set and shows no error; a single progress pass
// covers building the text.
bool TExportOperations::ExportMailAsText() {
  const std::string path = ChooseFile(msg::TextFileFilter, GetCatalogText(msg::ExportImsTextFile), ".txt");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(1);
  return Finish(WriteTextExportFile(path, ImTextExport(*program_.ImResults, &progress), ByteOrderMark()).Ok);
}

// No file and no running flag: the text is built in one pass and goes straight to the clipboard.
bool TExportOperations::ExportMailAsClipBoard() {
  TExportProgress progress = Progress(1);
  return ToClipboard(ImTextExport(*program_.ImResults, &progress));
}

// A template index with no layout returns false before any dialog is shown.
bool TExportOperations::ExportMailAsHTF(TImReport report, std::size_t templateIndex) {
  const THTFTemplate *layout = templates_.Layout(templateIndex);
  if (layout == nullptr) return false;
  const std::string path = ChooseTemplateFile(msg::ImTemplateTitle, templateIndex);
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteTextExportFile(path, ImTemplateExport(*program_.ImResults, report, *layout, &progress), ByteOrderMark()).Ok);
}

// The same progress object goes to the sheet builder and to the workbook writer, giving its two
// passes.
bool TExportOperations::ExportMailAsSimpleXLS() {
  const std::string path = ChooseFile(msg::MSExcelWorkbookXlsx, GetCatalogText(msg::ImWorkbookTitle), ".xlsx");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteWorkbook(path, SimpleImWorkbookSheets(*program_.ImResults, &progress), &progress).Ok);
}

bool TExportOperations::ExportMailAsXLS(TImReport report) {
  const std::string path = ChooseFile(msg::MSExcelWorkbookXlsx, GetCatalogText(msg::ImWorkbookTitle), ".xlsx");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteWorkbook(path, ImWorkbookSheets(*program_.ImResults, report, &progress), &progress).Ok);
}

// Written without the byte-order-mark option, unlike the text and template exports.
bool TExportOperations::ExportMailAsXML() {
  const std::string path = ChooseFile(msg::XMLFileXmlXML, GetCatalogText(msg::ImXmlTitle), ".xml");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteExportFile(path, ImXmlExport(*program_.ImResults, &progress)).Ok);
}

bool TExportOperations::ExportSiteAsText() {
  const std::string path = ChooseFile(msg::TextFileFilter, GetCatalogText(msg::ExportSitesTextFile), ".txt");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(1);
  return Finish(WriteTextExportFile(path, SiteTextExport(*program_.Sites, &progress), ByteOrderMark()).Ok);
}

bool TExportOperations::ExportSiteAsClipBoard() {
  TExportProgress progress = Progress(1);
  return ToClipboard(SiteTextExport(*program_.Sites, &progress));
}

bool TExportOperations::ExportSiteAsHTF(std::size_t templateIndex) {
  const THTFTemplate *layout = templates_.Layout(templateIndex);
  if (layout == nullptr) return false;
  const std::string path = ChooseTemplateFile(msg::ExportSitesTo, templateIndex);
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteTextExportFile(path, SiteTemplateExport(*program_.Sites, *layout, &progress), ByteOrderMark()).Ok);
}

bool TExportOperations::ExportSiteAsXLS() {
  const std::string path = ChooseFile(msg::MSExcelWorkbookXlsx, GetCatalogText(msg::ExportSitesExcelWorkbook), ".xlsx");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteWorkbook(path, SiteWorkbookSheets(*program_.Sites, &progress), &progress).Ok);
}

bool TExportOperations::ExportSiteAsXML() {
  const std::string path = ChooseFile(msg::XMLFileXmlXML, GetCatalogText(msg::ExportSitesXMLFile), ".xml");
  if (path.empty()) return false;
  running_ = true;
  TExportProgress progress = Progress(2);
  return Finish(WriteExportFile(path, SiteXmlExport(*program_.Sites, &progress)).Ok);
}

}  // namespace skimbolt
