// The demo web's manifest reader: every malformed manifest is refused with an
// error that names the offending line, and nothing else escapes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoManifest.h"

namespace skimbolt::demo {
namespace {

TEST(DemoManifestErrors, EachFaultIsRefusedWithItsLine) {
  const std::string good = "site a 127.0.0.2\nstart a /\n";  // lines 1 and 2
  struct Case {
    const char *name;
    std::string text;
    const char *where;  // expected in the message: the line, or "no start line"
  };
  const std::vector<Case> cases = {
      {"address outside loopback", "site a 10.0.0.1\nstart a /\n", "line 1"},
      {"host name instead of address", "site a localhost\nstart a /\n", "line 1"},
      {"site without address", "site a\nstart a /\n", "line 1"},
      {"address given twice", good + "site b 127.0.0.2\n", "line 3"},
      {"site given twice", good + "site a 127.0.0.9\n", "line 3"},
      {"page of an unknown site", good + "page z / 200 text/html x.html\n", "line 3"},
      {"page without its body file", good + "page a /p 200 text/html\n", "line 3"},
      {"page with a field too many", good + "page a /p 301 text/html - /q extra\n", "line 3"},
      {"redirection without location", good + "page a /r 301 text/html -\n", "line 3"},
      {"location on a plain page", good + "page a /p 200 text/html p.html /q\n", "line 3"},
      {"status not three digits", good + "page a /p 2x0 text/html p.html\n", "line 3"},
      {"status of four digits", good + "page a /p 2000 text/html p.html\n", "line 3"},
      {"status below 100", good + "page a /p 099 text/html p.html\n", "line 3"},
      {"path without leading slash", good + "page a p 200 text/html p.html\n", "line 3"},
      {"page given twice", good + "page a /p 200 text/html p.html\npage a /p 404 text/html p.html\n", "line 4"},
      {"unknown line kind", good + "pages a /p 200 text/html p.html\n", "line 3"},
      {"start without path", "site a 127.0.0.2\nstart a\n", "line 2"},
      {"start path without leading slash", "site a 127.0.0.2\nstart a index.html\n", "line 2"},
      {"start on an unknown site", "site a 127.0.0.2\nstart b /\n", "line 2"},
      {"site after its use", "start a /\nsite a 127.0.0.2\n", "line 1"},
      {"comments and blank lines still count", "# head\n\nsite a 127.0.0.2\n  \nstart a /\npage a /p 200 text/html\n",
       "line 6"},
      {"no start line", "site a 127.0.0.2\n", "no start line"},
      {"empty manifest", "", "no start line"},
  };
  // Acceptance fails the case, and a manifest error must name its line. The EDemoWeb handler comes
  // before the std::exception one so it matches first, and any other exception counts as a
  // failure.
  for (const Case &c : cases) {
    try {
      ParseDemoManifest(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EDemoWeb &error) {
      EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << c.name << ": " << error.what();
    } catch (const std::exception &error) {
      ADD_FAILURE() << c.name << ": not a manifest error: " << error.what();
    }
  }
}

// Each text sits just inside a rule that the previous test breaks. The cases are: the top loopback
// address with a title of several words, CRLF endings, "-" for both media type and body on a 404,
// a leading tab, a 399 that carries a location, and one path on two different sites.
TEST(DemoManifestErrors, NearMissesAreAccepted) {
  // The edges of the rules above: each must read.
  const std::vector<std::string> texts = {
      "site a 127.255.255.254 Title with blanks\nstart a /\n",
      "site a 127.0.0.2\r\nstart a /\r\npage a /p?q=1 404 - -\r\n",
      "\tsite a 127.0.0.2\nstart a /deep/page.html\npage a /r 399 - - http://127.0.0.3/\n",
      "site a 127.0.0.2\nsite b 127.0.0.3\nstart b /\npage a /p 200 text/html p.html\npage b /p 200 text/html p.html\n",
  };
  // The text is streamed after the check so that a failure shows which manifest threw.
  for (const std::string &text : texts) EXPECT_NO_THROW(ParseDemoManifest(text)) << text;
}

}  // namespace
}  // namespace skimbolt::demo
