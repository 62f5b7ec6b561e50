#pragma once
// The alert rule shared by every silenceable notice and question: an alert
// whose option ("AlertOn...") is off is not shown and counts as confirmed;
// with "CheckForAlert" on the dialog carries the "do not show" check box and
// the option takes the negation of the box when the dialog closes (for
// deletions, only when the answer is Yes). Main thread.

#include <string_view>

namespace skimbolt {
class TOptions;
}

namespace skimbolt::gui {

class TTaskDialog;

enum class TAlertStore {
  Always,     // the option follows the box whatever the answer
  OnYesOnly,  // confirmations of deletions: only a Yes silences them
};

// Shows `dialog` under the rule; returns its result, or `confirmed` when the
// alert is off (nothing is shown).
int ShowAlert(TOptions &options, std::string_view optionKey, TTaskDialog &dialog, int checkTextId, int confirmed,
              TAlertStore store = TAlertStore::Always);

}  // namespace skimbolt::gui
