/*
 * Tries the opener first. Only when it refuses does this show a warning task dialog that names the
 * address, and it returns whether the address was opened.
 */
#include "adapters/AddressReport.h"

#include "catalog/MessageIds.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"
#include "platform/UrlOpener.h"

namespace skimbolt::gui {

namespace {}

bool OpenAddressOrReport(QWidget *parent, IUrlOpener &opener, std::string_view address, const QString &title) {
  if (opener.OpenUrl(address)) return true;
  TTaskDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("UnopenedAddressDlg"));
  dialog.SetTitle(AccessibleText(title));
  dialog.SetInstruction(DialogText(msg::UnopenedInstruction));
  // The address goes into the content text as an argument, so the user sees which address failed.
  dialog.SetContent(DialogText(msg::UnopenedContent, {address}));
  dialog.SetIcon(TTaskIcon::Warning);
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
  return false;
}

}  // namespace skimbolt::gui
