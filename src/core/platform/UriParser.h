#pragma once
// URL splitter: cuts a URL text into its parts and puts them back together.
//
// Parts (every part is a byte string, kept in the case it was written in):
//   Protocol  the scheme, without "://"
//   UserName, Password   the user info before "@", split at its first ":"
//   Host      host name or address; an IPv6 literal keeps its brackets ("[::1]")
//   Port      the port text, without ":" (empty when none was written)
//   Path      the directory part: begins and ends with "/" when not empty; a
//             URL with a protocol always has at least "/"
//   Document  the last path segment (after the last "/")
//   Params    the query, without "?"
//   Bookmark  the fragment, without "#"
//
// Splitting rules:
//   - Leading and trailing spaces and control bytes (0x00-0x20) are dropped,
//     and tab, line feed and carriage return are removed wherever they occur,
//     so that no part ever carries a line break.
//   - The fragment starts at the first "#", the query at the first "?" before it.
//   - A protocol is recognised only when the text starts with a scheme word
//     (a letter, then letters, digits, "+", "-" or ".") followed by "://".
//     Without it the text is a relative reference: no authority, and the part
//     before the query is path and document as written ("a/b" gives Path "a/").
//   - The authority runs from "://" to the next "/" (the query and fragment are
//     already cut off, so "@" or ":" in a path or query never reach it). The
//     user info ends at the last "@" of the authority.
//   - The port follows the first ":" of the host-and-port text, or the ":"
//     right after the "]" of an IPv6 literal. An empty port (":" alone) counts
//     as no port.
//
// Parse failure: Parse answers false only when the authority cannot be split
// into host and port: a port that is not made of 1 to 5 decimal digits with a
// value up to 65535 (the parts then hold the port text as written), or an IPv6
// literal without its closing "]" or with anything other than ":port" after
// it (Host then holds the whole host-and-port text and Port is empty). Every
// other part is split as usual, so the caller may still show or log the URL.
// Parse never throws for any input other than allocation failure.
//
// Full URI form (GetFullURI): Protocol "://", the user info
// (UserName ":" Password "@") when either is not empty, Host, ":" Port when a
// port was written, Path, Document, and "?" Params when Params is not empty.
// The bookmark is never written. A port is written exactly as it was given: a
// default port is neither added nor removed, so "http://h:80/" and "http://h/"
// are different texts. A relative reference (no protocol and no host) is
// rebuilt as Path, Document and query alone.

#include <string>
#include <string_view>

namespace skimbolt {

// A scheme word: a letter, then letters, digits, "+", "-" or ".".
bool IsUriSchemeWord(std::string_view word);

class TUriParser {
 public:
  TUriParser() = default;
  explicit TUriParser(std::string_view uri) { Parse(uri); }

  // Replaces every part with the split of `uri`; see the rules above. `uri`
  // may be a view of one of this object's own parts.
  bool Parse(std::string_view uri);
  void Clear();

  // The full URI form described above.
  std::string GetFullURI() const;
  // The full URI form followed by "#" and the bookmark when there is one.
  std::string GetFullURIWithBookmark() const;

  // `text` without leading and trailing bytes 0x00-0x20 and without any tab,
  // line feed or carriage return. Answers a view of `text` when nothing had to
  // be removed inside it, else a view of `storage`, which it fills.
  static std::string_view CleanText(std::string_view text, std::string &storage);

  std::string Protocol;
  std::string UserName;
  std::string Password;
  std::string Host;
  std::string Port;
  std::string Path;
  std::string Document;
  std::string Params;
  std::string Bookmark;

 private:
  // `text` starts inside one of the parts' buffers.
  bool Overlaps(std::string_view text) const noexcept;
};

}  // namespace skimbolt
