/*
 * Checks TUriParser by feeding it texts and comparing each part it fills, Protocol through
 * Bookmark, along with the text GetFullURI rebuilds from those parts. A table-driven suite covers
 * several groups of input: scheme URIs, user info, bracketed IPv6 hosts, ports that fail to split,
 * relative references, and blanks around or inside the text. Single tests cover other behaviour:
 * an embedded NUL byte, the fragment-carrying rebuild, reparsing over old state, parsing a view
 * into the parser's own fields, round-trip stability, very large degenerate inputs, and the static
 * CleanText helper. Parts are compared as strings, so an expected "" means the part must be empty
 * after Parse.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UriParser.h"

namespace skimbolt {
namespace {

// One table row holds four things: the input text, whether Parse must return true, the nine parts
// expected afterwards, and the text GetFullURI must give back. Every pointer must be non-null,
// since each is compared with a std::string or streamed as a C string.
struct SplitCase {
  const char *text;
  // False only in rows whose port text cannot be split; the parts are still compared in those
  // rows, so a failing Parse must still leave every part filled as written.
  bool ok;
  const char *protocol, *userName, *password, *host, *port, *path, *document, *params, *bookmark;
  // Never carries the bookmark: rows with a fragment, such as "#frag", expect it left out here.
  const char *fullURI;
};

// Lets gtest name a failing row by its quoted input text instead of dumping the struct's bytes.
std::ostream &operator<<(std::ostream &os, const SplitCase &c) { return os << '"' << c.text << '"'; }

class UriParserSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(UriParserSplit, SplitsIntoPartsAndRebuilds) {
  const SplitCase &c = GetParam();
  TUriParser uri;
  // EXPECT rather than ASSERT, so a wrong result flag is reported together with any wrong part
  // instead of hiding them.
  EXPECT_EQ(uri.Parse(c.text), c.ok);
  EXPECT_EQ(uri.Protocol, c.protocol);
  EXPECT_EQ(uri.UserName, c.userName);
  EXPECT_EQ(uri.Password, c.password);
  EXPECT_EQ(uri.Host, c.host);
  EXPECT_EQ(uri.Port, c.port);
  EXPECT_EQ(uri.Path, c.path);
  EXPECT_EQ(uri.Document, c.document);
  EXPECT_EQ(uri.Params, c.params);
  EXPECT_EQ(uri.Bookmark, c.bookmark);
  EXPECT_EQ(uri.GetFullURI(), c.fullURI);
}

// The rows have no name generator, so gtest labels each one by its index; the printer above adds
// the input text to failure messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, UriParserSplit,
    ::testing::Values(
        // text, ok, protocol, user, password, host, port, path, document, params, bookmark, full URI
        SplitCase{"http://example.com/a/b/page.html?x=1&y=2#top", true, "http", "", "", "example.com", "",
                  "/a/b/", "page.html", "x=1&y=2", "top", "http://example.com/a/b/page.html?x=1&y=2"},
        SplitCase{"http://example.com", true, "http", "", "", "example.com", "", "/", "", "", "",
                  "http://example.com/"},
        SplitCase{"HTTPS://Example.COM:8443/Dir/", true, "HTTPS", "", "", "Example.COM", "8443", "/Dir/", "",
                  "", "", "HTTPS://Example.COM:8443/Dir/"},
        // A default port is kept exactly as written, never added.
        SplitCase{"http://h:80/", true, "http", "", "", "h", "80", "/", "", "", "", "http://h:80/"},
        SplitCase{"http://u:p@h/d", true, "http", "u", "p", "h", "", "/", "d", "", "", "http://u:p@h/d"},
        SplitCase{"http://u@h/", true, "http", "u", "", "h", "", "/", "", "", "", "http://u:@h/"},
        SplitCase{"http://:p@h/", true, "http", "", "p", "h", "", "/", "", "", "", "http://:p@h/"},
        // User info ends at the last "@" of the authority; "@" in path, query
        // and fragment never reach the authority.
        SplitCase{"http://a@b:c@h/", true, "http", "a@b", "c", "h", "", "/", "", "", "", "http://a@b:c@h/"},
        SplitCase{"http://h/mail@x/y@z", true, "http", "", "", "h", "", "/mail@x/", "y@z", "", "",
                  "http://h/mail@x/y@z"},
        SplitCase{"http://h?to=a@b", true, "http", "", "", "h", "", "/", "", "to=a@b", "",
                  "http://h/?to=a@b"},
        SplitCase{"http://h#a@b/c", true, "http", "", "", "h", "", "/", "", "", "a@b/c", "http://h/"},
        // "?" after "#" belongs to the fragment; "#" after "?" ends the query.
        SplitCase{"http://h/p#f?q", true, "http", "", "", "h", "", "/", "p", "", "f?q", "http://h/p"},
        SplitCase{"http://h/p?q#f", true, "http", "", "", "h", "", "/", "p", "q", "f", "http://h/p?q"},
        SplitCase{"http://h/p?", true, "http", "", "", "h", "", "/", "p", "", "", "http://h/p"},
        SplitCase{"http://h/p?a=1?b=2", true, "http", "", "", "h", "", "/", "p", "a=1?b=2", "",
                  "http://h/p?a=1?b=2"},
        // IPv6 literals keep their brackets.
        SplitCase{"http://[::1]:8080/x", true, "http", "", "", "[::1]", "8080", "/", "x", "", "",
                  "http://[::1]:8080/x"},
        SplitCase{"http://[fe80::1]/", true, "http", "", "", "[fe80::1]", "", "/", "", "", "",
                  "http://[fe80::1]/"},
        SplitCase{"http://u:p@[::1]:1/", true, "http", "u", "p", "[::1]", "1", "/", "", "", "",
                  "http://u:p@[::1]:1/"},
        // A lone ":" is no port.
        SplitCase{"http://h:/", true, "http", "", "", "h", "", "/", "", "", "", "http://h/"},
        SplitCase{"http://", true, "http", "", "", "", "", "/", "", "", "", "http:///"},
        SplitCase{"http:///p", true, "http", "", "", "", "", "/", "p", "", "", "http:///p"},
        SplitCase{"ftp://files.example.org/pub/f.txt", true, "ftp", "", "", "files.example.org", "", "/pub/",
                  "f.txt", "", "", "ftp://files.example.org/pub/f.txt"},
        SplitCase{"svn+ssh://h/r", true, "svn+ssh", "", "", "h", "", "/", "r", "", "", "svn+ssh://h/r"},
        // Ports that cannot be split: reported, kept as written.
        SplitCase{"http://h:abc/x", false, "http", "", "", "h", "abc", "/", "x", "", "", "http://h:abc/x"},
        SplitCase{"http://h:65536/", false, "http", "", "", "h", "65536", "/", "", "", "", "http://h:65536/"},
        SplitCase{"http://h:65535/", true, "http", "", "", "h", "65535", "/", "", "", "", "http://h:65535/"},
        SplitCase{"http://h:80:90/", false, "http", "", "", "h", "80:90", "/", "", "", "", "http://h:80:90/"},
        SplitCase{"http://h:-1/", false, "http", "", "", "h", "-1", "/", "", "", "", "http://h:-1/"},
        SplitCase{"http://h:123456/", false, "http", "", "", "h", "123456", "/", "", "", "", "http://h:123456/"},
        SplitCase{"http://::1/", false, "http", "", "", "", ":1", "/", "", "", "", "http://::1/"},
        SplitCase{"http://[::1/x", false, "http", "", "", "[::1", "", "/", "x", "", "", "http://[::1/x"},
        SplitCase{"http://[::1]x/", false, "http", "", "", "[::1]x", "", "/", "", "", "", "http://[::1]x/"},
        SplitCase{"http://[::1]:x/", false, "http", "", "", "[::1]", "x", "/", "", "", "", "http://[::1]:x/"},
        // No "://" after a scheme word: a relative reference, split as written.
        SplitCase{"", true, "", "", "", "", "", "", "", "", "", ""},
        SplitCase{"example.com", true, "", "", "", "", "", "", "example.com", "", "", "example.com"},
        SplitCase{"example.com:8080/x", true, "", "", "", "", "", "example.com:8080/", "x", "", "",
                  "example.com:8080/x"},
        SplitCase{"a/b/c", true, "", "", "", "", "", "a/b/", "c", "", "", "a/b/c"},
        SplitCase{"/a/b/", true, "", "", "", "", "", "/a/b/", "", "", "", "/a/b/"},
        SplitCase{"?q=1", true, "", "", "", "", "", "", "", "q=1", "", "?q=1"},
        SplitCase{"#frag", true, "", "", "", "", "", "", "", "", "frag", ""},
        SplitCase{"//h/p", true, "", "", "", "", "", "//h/", "p", "", "", "//h/p"},
        SplitCase{"mailto:a@b.c", true, "", "", "", "", "", "", "mailto:a@b.c", "", "", "mailto:a@b.c"},
        SplitCase{"http:/h/p", true, "", "", "", "", "", "http:/h/", "p", "", "", "http:/h/p"},
        SplitCase{"1http://h/", true, "", "", "", "", "", "1http://h/", "", "", "", "1http://h/"},
        SplitCase{"/go/http://h/", true, "", "", "", "", "", "/go/http://h/", "", "", "", "/go/http://h/"},
        SplitCase{"://h/", true, "", "", "", "", "", "://h/", "", "", "", "://h/"},
        // Blanks and control bytes around the text are dropped; tabs and line
        // breaks inside it are removed; other inner bytes are kept.
        SplitCase{"  \t http://h/a b\r\n ", true, "http", "", "", "h", "", "/", "a b", "", "", "http://h/a b"},
        SplitCase{"http://h/\na\tb\r/c", true, "http", "", "", "h", "", "/ab/", "c", "", "", "http://h/ab/c"},
        SplitCase{"\x01\x02http://h/\x7f", true, "http", "", "", "h", "", "/", "\x7f", "", "", "http://h/\x7f"},
        SplitCase{"http://exa mple.com/", true, "http", "", "", "exa mple.com", "", "/", "", "", "",
                  "http://exa mple.com/"}));

// The explicit length 14 keeps the NUL inside the std::string; the expected Document "a\0b" then
// shows Parse reads the full length and still splits at the "?" after the NUL.
TEST(UriParser, EmbeddedNulIsAnOrdinaryByte) {
  const std::string text("http://h/a\0b?c", 14);
  TUriParser uri;
  ASSERT_TRUE(uri.Parse(text));
  EXPECT_EQ(uri.Document, std::string("a\0b", 3));
  EXPECT_EQ(uri.Params, "c");
  EXPECT_EQ(uri.GetFullURI(), text);
}

// The second call shows an empty fragment after "#" leaves no trailing "#" in the rebuilt text.
TEST(UriParser, BookmarkFormAddsTheFragmentOnlyWhenPresent) {
  EXPECT_EQ(TUriParser("http://h/p?q#f").GetFullURIWithBookmark(), "http://h/p?q#f");
  EXPECT_EQ(TUriParser("http://h/p#").GetFullURIWithBookmark(), "http://h/p");
}

// The first parse fills every part; reparsing a bare word must leave none of the old user, port or
// fragment behind.
TEST(UriParser, ReparseReplacesEveryPart) {
  TUriParser uri("https://u:p@old.example:81/a/b?q#f");
  ASSERT_TRUE(uri.Parse("new"));
  EXPECT_EQ(uri.GetFullURIWithBookmark(), "new");
  EXPECT_TRUE(uri.UserName.empty());
  EXPECT_TRUE(uri.Port.empty());
  EXPECT_TRUE(uri.Bookmark.empty());
}

TEST(UriParser, ParsesAViewOfItsOwnPart) {
  TUriParser uri("http://h/?next=http://other.example/x/y");
  ASSERT_TRUE(uri.Parse(uri.Params.substr(5)));  // a copy
  EXPECT_EQ(uri.Host, "other.example");
  // After the first reparse, Path is "/x/", and the argument now views that same field; the
  // expected "/x/" shows the view is read correctly even though Parse rewrites Path.
  ASSERT_TRUE(uri.Parse(std::string_view(uri.Path)));  // a view of our own part
  EXPECT_EQ(uri.Path, "/x/");
  EXPECT_TRUE(uri.Host.empty());
  // The protocol is emptied before the document is filled from its bytes.
  TUriParser scheme("ftp://h/");
  // With no "://" after it, "ftp" alone is a relative reference, so it must come out as the
  // Document while Protocol ends empty.
  ASSERT_TRUE(scheme.Parse(std::string_view(scheme.Protocol)));
  EXPECT_EQ(scheme.Document, "ftp");
  EXPECT_TRUE(scheme.Protocol.empty());
}

// The texts cover user info with a port, an IPv6 host, a host with no path, dot segments, percent
// escapes and upper case.
TEST(UriParser, SplittingAndRebuildingIsStable) {
  // Rebuilding the rebuilt form gives the same parts back.
  const std::vector<std::string> texts = {
      "http://u:p@h:8/a/b/c?x#y", "http://[::1]:1/", "https://h", "ftp://h/./../x", "http://h/%41?%3F",
      "HTTP://H/P?Q"};
  for (const std::string &text : texts) {
    TUriParser once(text);
    TUriParser twice(once.GetFullURI());
    EXPECT_EQ(twice.GetFullURI(), once.GetFullURI()) << text;
    EXPECT_EQ(twice.Host, once.Host) << text;
    EXPECT_EQ(twice.Path, once.Path) << text;
  }
}

TEST(UriParser, SurvivesHostileInputs) {
  // Inputs of up to 200000 bytes are built from single delimiter characters, plus a port of fifty
  // nines, all-NUL and all-0xff text, and every byte value in order; the test checks that Parse
  // never throws on such degenerate splits.
  std::vector<std::string> texts = {
      std::string(200000, '/'), std::string(200000, '@'), std::string(100000, ':'),
      "http://" + std::string(100000, '['), "http://" + std::string(100000, 'a') + ":" + std::string(50, '9'),
      std::string(1000, '\0'), "http://h/" + std::string(100000, '?'), std::string(300, '\xff')};
  std::string bytes;
  // Appends each of the 256 byte values once, so tab, CR and LF sit inside the text, where they
  // must be removed.
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  texts.push_back(bytes);
  texts.push_back("http://" + bytes);
  for (const std::string &text : texts) {
    TUriParser uri;
    EXPECT_NO_THROW(uri.Parse(text));
    // A rebuilt text never carries a line break.
    EXPECT_EQ(uri.GetFullURIWithBookmark().find_first_of("\r\n\t"), std::string::npos);
  }
}

TEST(UriParser, CleanTextReturnsViewWhenNothingInsideIsRemoved) {
  std::string storage;
  const std::string text = "  http://h/x  ";
  // CleanText takes a caller-owned storage string as well as the text. The test checks two things:
  // the trimmed result and where it points.
  const std::string_view clean = TUriParser::CleanText(text, storage);
  EXPECT_EQ(clean, "http://h/x");
  // When only outer bytes are trimmed, the result is a view into the input itself: here it points
  // two bytes past the start of text.
  EXPECT_EQ(clean.data(), text.data() + 2);
  // "abc" is not a contiguous run of the input, so this result cannot be a plain view into it.
  EXPECT_EQ(TUriParser::CleanText(" a\tb\nc ", storage), "abc");
  // Bytes 0x01 and 0x1f count as trimmable at the ends, so text made only of them and blanks
  // cleans to empty.
  EXPECT_EQ(TUriParser::CleanText(" \x01\x1f ", storage), "");
}

}  // namespace
}  // namespace skimbolt
