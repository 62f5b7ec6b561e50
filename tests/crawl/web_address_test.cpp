// Which addresses are web addresses: the scheme as written, not as the URL
// model would rewrite it.
#include <gtest/gtest.h>

#include "crawl/WebAddress.h"

namespace skimbolt {
namespace {

// AddressSchemeOf reads the scheme as written, in any case and after trimming blanks. Text without
// a scheme, a host followed by a numeric port, or a leading "//" all give None, while a
// non-numeric "port" as in "a.example:80x/" makes the host read as an Other scheme.
TEST(WebAddress, SchemeIsReadAsWritten) {
  using S = TAddressScheme;
  struct Case {
    const char *address;
    TAddressScheme scheme;
  };
  const Case cases[] = {
      {"http://a.example/", S::Http},
      {"HTTPS://a.example/", S::Https},
      {"  \thttps://a.example/\r\n", S::Https},
      {"a.example/page?x=http://b", S::None},
      {"a.example:8080/dir/", S::None},       // a port
      {"localhost:8080", S::None},
      {"//a.example/", S::None},
      {"", S::None},
      {"mailto:someone@a.example", S::Mailto},
      {"MailTo:someone@a.example", S::Mailto},
      {"file:///etc/passwd", S::Other},
      {"javascript://x/%0Aalert(1)", S::Other},
      {"javascript:alert(1)", S::Other},
      {"smb://host/share/x.desktop", S::Other},
      {"ftp://a.example/", S::Other},
      {"data:text/html,<b>x</b>", S::Other},
      {"http+unix://a.example/", S::Other},
      {"a.example:80x/", S::Other},             // not a port
  };
  for (const auto &c : cases) {
    EXPECT_EQ(AddressSchemeOf(c.address), c.scheme) << c.address;
    // IsWebAddress is true for exactly None, Http and Https, so schemeless text counts as a web
    // address while mailto and every Other scheme do not.
    const bool web = c.scheme == S::None || c.scheme == S::Http || c.scheme == S::Https;
    EXPECT_EQ(IsWebAddress(c.address), web) << c.address;
  }
}

}  // namespace
}  // namespace skimbolt
