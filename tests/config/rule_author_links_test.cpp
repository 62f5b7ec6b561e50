// The addresses behind the rule editor's author buttons: rule fields come
// from the settings and from lists made by others, so only a mail link to
// the address itself and web pages may come out of them.

#include <gtest/gtest.h>

#include <string>

#include "config/RuleAuthorLinks.h"

using namespace skimbolt;

namespace {

TEST(RuleAuthorLinks, MailLinkCarriesTheAddressOnly) {
  struct TCase {
    const char *email;
    const char *link;
  };
  const TCase cases[] = {
      {"rules@tarnwick.com", "mailto:rules@tarnwick.com"},
      {"  first.last+rules@example.org \n", "mailto:first.last+rules@example.org"},
      // No header, body or second recipient can ride along.
      {"a@b.org?attach=/etc/passwd", "mailto:a@b.org%3fattach%3d%2fetc%2fpasswd"},
      {"a@b.org&body=x", "mailto:a@b.org%26body%3dx"},
      {"a@b.org, c@d.org", "mailto:a@b.org%2c%20c@d.org"},
      {"\xe9t\xe9@b.org", "mailto:%e9t%e9@b.org"},
  };
  for (const TCase &c : cases) EXPECT_EQ(RuleMailLink(c.email), c.link) << c.email;
}

TEST(RuleAuthorLinks, WebLinkOpensWebPagesOnly) {
  struct TCase {
    const char *field;
    const char *link;  // "" : nothing is opened
  };
  const TCase cases[] = {
      {"https://www.tarnwick.com/rules", "https://www.tarnwick.com/rules"},
      {"HTTP://Example.org", "HTTP://Example.org"},
      // The built-in rules carry an anchor element.
      {"<a href=\"https://www.tarnwick.com\">www.tarnwick.com</a>", "https://www.tarnwick.com"},
      {"<A target=_blank HREF='http://x.org/a?b=1'>x</A>", "http://x.org/a?b=1"},
      {"<a href=http://x.org/p>x</a>", "http://x.org/p"},
      {"<a href=\"javascript:alert(1)\">x</a>", ""},
      {"<a name=\"top\">x</a>", ""},
      {"<abbr>x</abbr>", ""},  // markup that is no anchor
      // Without a scheme: a web address; a host with its port is no scheme.
      {"www.example.org", "http://www.example.org"},
      {" example.org/rules ", "http://example.org/rules"},
      {"127.0.0.5:8080/a", "http://127.0.0.5:8080/a"},
      {"example.org:8080", "http://example.org:8080"},
      // Anything else opens nothing.
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"mailto:a@b.org", ""},
      {"data:text/html,x", ""},
      {"https://", ""},
      {"http:x.org", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const TCase &c : cases) EXPECT_EQ(RuleWebLink(c.field), c.link) << c.field;
}

}  // namespace
