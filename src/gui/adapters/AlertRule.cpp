/*
 * Shows or skips a silenceable task dialog according to its option. When CheckForAlert is on, the
 * negated check box is written back to that option under the chosen store policy.
 */
#include "adapters/AlertRule.h"

#include "config/Options.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

int ShowAlert(TOptions &options, std::string_view optionKey, TTaskDialog &dialog, int checkTextId, int confirmed,
              TAlertStore store) {
  if (!options.GetBool(optionKey)) return confirmed;
  const bool checkForAlert = options.GetBool("CheckForAlert");
  dialog.SetVerificationText(checkForAlert ? Label(checkTextId) : QString());
  const int result = dialog.Execute();
  // With OnYesOnly, a No leaves the option as it was, even with the box checked.
  if (checkForAlert && (store == TAlertStore::Always || result == kTaskYes))
    options.SetParameter(optionKey, !dialog.VerificationChecked());
  return result;
}

}  // namespace skimbolt::gui
