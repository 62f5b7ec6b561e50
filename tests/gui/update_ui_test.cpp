// The update dialogs show what the update server sends as plain text: a
// release name or parameters that look like markup never become rich text
// or links.
#include <gtest/gtest.h>

#include <QLabel>

#include <functional>
#include <string>
#include <vector>

#include "adapters/UpdateUi.h"
#include "catalog/MessageCatalog.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "ModalScript.h"
#include "update/UpdateDescriptor.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;

namespace {

// A link holding bold text. Shown as plain text, it must appear unchanged in the label.
constexpr const char *kMarkup = "<a href=\"http://127.0.0.1:9/x\">click <b>me</b></a>";

struct TShownContent {
  Qt::TextFormat format = Qt::AutoText;
  QString text;
};

// Reads the format and text of the dialog's TaskContent label. With no such label it returns
// AutoText and empty text, which fails both checks.
TShownContent ContentOf(QWidget &dialog) {
  const auto *label = dialog.findChild<QLabel *>(QStringLiteral("TaskContent"));
  if (!label) return {};
  return {label->textFormat(), label->text()};
}

}  // namespace

TEST(UpdateUi, ServerTextsAreShownAsPlainText) {
  SetCurrentLanguage(kEnglish);
  TQtUpdateUi ui(nullptr, {});
  TUpdateRelease release;
  release.Code = "R004";
  release.DisplayName = kMarkup;
  release.Parameters = kMarkup;

  struct TCase {
    const char *name;
    std::function<void()> show;
    const char *closeWith;
  };
  // Two download offers, one installable and one refused with reason 8800, close through
  // CommandLink102; the message closes through TaskButton1.
  const TCase cases[] = {
      {"offer with the release name", [&] { ui.AskDownload(release, true, 0); }, "CommandLink102"},
      {"offer with the reason it cannot install", [&] { ui.AskDownload(release, false, 8800); }, "CommandLink102"},
      {"unreadable parameters", [&] { ui.ShowMessage(TUpdateDialog::NotStarted, 8802, {release.Parameters}); },
       "TaskButton1"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    TModalScript script;
    TShownContent shown;
    script.Then([&](QWidget &d) {
      shown = ContentOf(d);
      Click(d, c.closeWith);
    });
    c.show();
    ASSERT_TRUE(script.Done());
    // The format must be plain, and the markup must be present in full rather than rendered.
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_TRUE(shown.text.contains(QString::fromUtf8(kMarkup))) << shown.text.toStdString();
  }
}
