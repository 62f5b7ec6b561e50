#include "export/ExportOperations.h"

#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "export/ResultExports.h"
#include "platform/AsciiText.h"

namespace skimbolt {

TExportOperations::TExportOperations(TProgram &program, const THTFTemplateList &templates, ISessionDialogs &dialogs,
                                     IClipboard &clipboard)
    : program_(program), templates_(templates), dialogs_(dialogs), clipboard_(clipboard) {}

std::string TExportOperations::ChooseFile(int filterId, const std::string &title, const char *extension) {
  TFileDialogRequest request;
  request.Title = title;
  request.Filter = filterId != 0 ? GetCatalogText(filterId) : std::string();
  request.Folder = program_.Options->GetString("FavoriteDir");
  request.ConfirmReplace = true;
  auto path = dialogs_.ChooseSaveFile(request);
  if (!path || path->empty()) return {};
  const auto slash = path->find_last_of('/');
  program_.Options->SetParameter("FavoriteDir", slash == std::string::npos ? std::string("./") : path->substr(0, slash + 1));
  if (extension != nullptr && LowerAsciiText(*path).find(extension) == std::string::npos) *path += extension;
  return *path;
}

bool TExportOperations::Finish(bool ok) {
  running_ = false;
  if (!ok) dialogs_.ShowError(CatalogAlertTexts(kExportErrorTitle, kExportErrorInstruction, kExportErrorContent));
  return ok;
}

bool TExportOperations::ToClipboard(const std::string &text) {
  clipboard_.Clear();
  if (!clipboard_.SetText(text)) return Finish(false);
  TOptions &options = *program_.Options;
  if (options.GetBool("AlertOnPastedDatas")) {
    const bool master = options.GetBool("CheckForAlert");
    TAlertTexts texts = CatalogAlertTexts(3192, 5076, 5077);
    if (master) texts.CheckBox = GetCatalogText(65);
    const bool checked = dialogs_.ShowNotice(texts);
    if (master) options.SetParameter("AlertOnPastedDatas", !checked);
  }
  return true;
}

bool TExportOperations::ExportMailAsText() {
  const std::string path = ChooseFile(59, GetCatalogText(60), ".txt");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteExportFile(path, ImTextExport(*program_.ImResults)).Ok);
}

bool TExportOperations::ExportMailAsClipBoard() { return ToClipboard(ImTextExport(*program_.ImResults)); }

bool TExportOperations::ExportMailAsHTF(TImReport report, std::size_t templateIndex) {
  const THTFTemplate *layout = templates_.Layout(templateIndex);
  if (layout == nullptr) return false;
  const std::string path = ChooseFile(0, FormatCatalog(GetCatalogText(74), {templates_.DisplayName(templateIndex)}), nullptr);
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteExportFile(path, ImTemplateExport(*program_.ImResults, report, *layout)).Ok);
}

bool TExportOperations::ExportMailAsSimpleXLS() {
  const std::string path = ChooseFile(69, GetCatalogText(71), ".xlsx");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteWorkbook(path, SimpleImWorkbookSheets(*program_.ImResults)).Ok);
}

bool TExportOperations::ExportMailAsXLS(TImReport report) {
  const std::string path = ChooseFile(69, GetCatalogText(71), ".xlsx");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteWorkbook(path, ImWorkbookSheets(*program_.ImResults, report)).Ok);
}

bool TExportOperations::ExportMailAsXML() {
  const std::string path = ChooseFile(70, GetCatalogText(72), ".xml");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteExportFile(path, ImXmlExport(*program_.ImResults)).Ok);
}

bool TExportOperations::ExportSiteAsText() {
  const std::string path = ChooseFile(59, GetCatalogText(61), ".txt");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteExportFile(path, SiteTextExport(*program_.Sites)).Ok);
}

bool TExportOperations::ExportSiteAsClipBoard() { return ToClipboard(SiteTextExport(*program_.Sites)); }

bool TExportOperations::ExportSiteAsHTF(std::size_t templateIndex) {
  const THTFTemplate *layout = templates_.Layout(templateIndex);
  if (layout == nullptr) return false;
  const std::string path = ChooseFile(0, FormatCatalog(GetCatalogText(74), {templates_.DisplayName(templateIndex)}), nullptr);
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteExportFile(path, SiteTemplateExport(*program_.Sites, *layout)).Ok);
}

bool TExportOperations::ExportSiteAsXLS() {
  const std::string path = ChooseFile(69, GetCatalogText(71), ".xlsx");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteWorkbook(path, SiteWorkbookSheets(*program_.Sites)).Ok);
}

bool TExportOperations::ExportSiteAsXML() {
  const std::string path = ChooseFile(70, GetCatalogText(72), ".xml");
  if (path.empty()) return false;
  running_ = true;
  return Finish(WriteExportFile(path, SiteXmlExport(*program_.Sites)).Ok);
}

}  // namespace skimbolt
