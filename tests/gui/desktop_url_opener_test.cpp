// The desktop's opener refuses every address that is not a web address (or,
// for an author's link, a mail address) and says so in the catalog's words;
// nothing refused reaches the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/DesktopUrlOpener.h"
#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"

namespace skimbolt::gui {
namespace {

TEST(DesktopUrlOpener, OtherSchemesAreRefusedAndTold) {
  SetCurrentLanguage(kEnglish);
  TDesktopUrlOpener opener;
  std::vector<std::string> told;
  opener.SetRefusalView([&told](const std::string &title, const std::string &text) {
    EXPECT_EQ(title, GetCatalogText(8259));
    told.push_back(text);
  });
  struct Case {
    const char *address;
    bool author;
  };
  const Case cases[] = {
      {"file:///etc/passwd", false},
      {"javascript://x/%0Aalert(1)", false},
      {"smb://host/share/x.desktop", false},
      {"mailto:ann@example.org", false},  // a mail address only from an author's link
      {" javascript:alert(1)", true},
      {"file:///home/ann/x.desktop", true},
      {"a.example/page", false},  // no scheme: the desktop would guess one
  };
  for (const auto &c : cases) {
    told.clear();
    EXPECT_FALSE(c.author ? opener.OpenAuthorLink(c.address) : opener.OpenUrl(c.address)) << c.address;
    ASSERT_EQ(told.size(), 1u) << c.address;
    EXPECT_EQ(told[0], FormatCatalog(GetCatalogText(c.author ? 8261 : 8260), {c.address})) << c.address;
  }
}

}  // namespace
}  // namespace skimbolt::gui
