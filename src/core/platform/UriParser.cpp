/*
 * Splits URI text into protocol, user name, password, host, port, path, document, params and
 * bookmark, and joins them back. Parse cleans the text, then peels off the bookmark after the
 * first '#' and the params after the first '?'. Next it takes the scheme and authority when "://"
 * follows a scheme word, and splits the rest at the last '/'. The pieces are views until every
 * split is done, and only then are they copied into the members. GetFullURI rebuilds the text
 * without the bookmark.
 */
#include "platform/UriParser.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace skimbolt {

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLineByte(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// A scheme word: a letter, then letters, digits, "+", "-" or ".".
bool IsSchemeWord(std::string_view word) {
  if (word.empty() || !IsAsciiLetter(static_cast<unsigned char>(word[0]))) return false;
  for (char ch : word) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// 1 to 5 decimal digits, value at most 65535.
bool IsPortNumber(std::string_view port) {
  // At most five digits keeps the value below 100000, so it cannot overflow. Leading zeros pass:
  // "00080" is 80, while "65536" fails.
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char ch : port) {
    if (!IsAsciiDigit(static_cast<unsigned char>(ch))) return false;
    value = value * 10 + static_cast<unsigned>(ch - '0');
  }
  return value <= 65535;
}

// Views into the cleaned text. They are only valid while that text and its storage live.
struct Parts {
  std::string_view protocol, userName, password, host, port, path, document, params, bookmark;
  bool hasAuthority = false;
};

// Splits host-and-port text; false when it cannot be split.
bool SplitHostPort(std::string_view hostPort, Parts &parts) {
  // A bracketed host keeps its brackets: "[::1]:8080" gives host "[::1]" and port "8080". A
  // missing ']', or text after it that does not start with ':', fails.
  if (!hostPort.empty() && hostPort.front() == '[') {
    const std::size_t close = hostPort.find(']');
    if (close == std::string_view::npos) {
      parts.host = hostPort;
      return false;
    }
    std::string_view rest = hostPort.substr(close + 1);
    if (rest.empty()) {
      parts.host = hostPort;
      return true;
    }
    if (rest.front() != ':') {
      parts.host = hostPort;
      return false;
    }
    parts.host = hostPort.substr(0, close + 1);
    parts.port = rest.substr(1);
    return parts.port.empty() || IsPortNumber(parts.port);
  }
  // Without brackets the first colon splits, so "a:b:c" gives port "b:c", which fails. "host:"
  // gives an empty port, which is accepted.
  const std::size_t colon = hostPort.find(':');
  if (colon == std::string_view::npos) {
    parts.host = hostPort;
    return true;
  }
  parts.host = hostPort.substr(0, colon);
  parts.port = hostPort.substr(colon + 1);
  return parts.port.empty() || IsPortNumber(parts.port);
}

void AppendPrefix(std::string &out, const TUriParser &uri) {
  out += uri.Protocol;
  out += "://";
  // Either part makes the user info appear, always with its ':', so a user name alone comes out as
  // "user:@".
  if (!uri.UserName.empty() || !uri.Password.empty()) {
    out += uri.UserName;
    out += ':';
    out += uri.Password;
    out += '@';
  }
  out += uri.Host;
  if (!uri.Port.empty()) {
    out += ':';
    out += uri.Port;
  }
}

}  // namespace

bool IsUriSchemeWord(std::string_view word) { return IsSchemeWord(word); }

// Trims bytes up to space at both ends and drops every tab, CR and LF inside: " a\nb " gives "ab".
// The result views `text` unless bytes were dropped; then it views `storage`, which the caller
// must keep alive.
std::string_view TUriParser::CleanText(std::string_view text, std::string &storage) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  text = text.substr(begin, end - begin);
  bool inner = false;
  for (char ch : text) {
    if (IsLineByte(static_cast<unsigned char>(ch))) {
      inner = true;
      break;
    }
  }
  if (!inner) return text;
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char ch : text) {
    if (!IsLineByte(static_cast<unsigned char>(ch))) cleaned += ch;
  }
  storage = std::move(cleaned);
  return storage;
}

bool TUriParser::Parse(std::string_view uri) {
  // The members are overwritten below, so a view into one of them would be read after it changed.
  if (Overlaps(uri)) {
    // `uri` views one of our own parts: split a copy instead.
    return Parse(std::string(uri));
  }
  std::string storage;
  std::string_view text = CleanText(uri, storage);
  Parts parts;
  bool ok = true;

  // The '#' is split off before '?', so "a?b#c?d" gives params "b" and bookmark "c?d".
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    parts.bookmark = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  const std::size_t question = text.find('?');
  if (question != std::string_view::npos) {
    parts.params = text.substr(question + 1);
    text = text.substr(0, question);
  }

  const std::size_t schemeEnd = text.find("://");
  // "://" is found anywhere in the text, but it counts only when a scheme word stands before it.
  // "mailto:x" has no authority and is split as path and document.
  if (schemeEnd != std::string_view::npos && IsSchemeWord(text.substr(0, schemeEnd))) {
    parts.protocol = text.substr(0, schemeEnd);
    parts.hasAuthority = true;
    text = text.substr(schemeEnd + 3);
    const std::size_t slash = text.find('/');
    std::string_view authority = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    // The last '@' ends the user info, so an '@' inside it stays there. The first ':' splits it,
    // so the password may hold ':'.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      std::string_view userInfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
      const std::size_t colon = userInfo.find(':');
      parts.userName = userInfo.substr(0, colon);
      if (colon != std::string_view::npos) parts.password = userInfo.substr(colon + 1);
    }
    // A bad host or port only makes the result false; the members are still assigned.
    ok = SplitHostPort(authority, parts);
  }

  // The path keeps its trailing slash: "/a/b.html" gives path "/a/" and document "b.html". Text
  // with no slash is all document.
  const std::size_t lastSlash = text.rfind('/');
  if (lastSlash == std::string_view::npos) {
    parts.document = text;
  } else {
    parts.path = text.substr(0, lastSlash + 1);
    parts.document = text.substr(lastSlash + 1);
  }

  Protocol.assign(parts.protocol);
  UserName.assign(parts.userName);
  Password.assign(parts.password);
  Host.assign(parts.host);
  Port.assign(parts.port);
  Path.assign(parts.path);
  if (parts.hasAuthority && Path.empty()) Path.push_back('/');
  Document.assign(parts.document);
  Params.assign(parts.params);
  Bookmark.assign(parts.bookmark);
  return ok;
}

bool TUriParser::Overlaps(std::string_view text) const noexcept {
  const auto inside = [&text](const std::string &part) {
    // std::less gives a total order even for pointers into unrelated buffers. Only the start of
    // `text` is tested against each part.
    const std::less<const char *> before;
    return !text.empty() && !part.empty() && !before(text.data(), part.data()) &&
           before(text.data(), part.data() + part.size());
  };
  return inside(Protocol) || inside(UserName) || inside(Password) || inside(Host) || inside(Port) ||
         inside(Path) || inside(Document) || inside(Params) || inside(Bookmark);
}

void TUriParser::Clear() {
  Protocol.clear();
  UserName.clear();
  Password.clear();
  Host.clear();
  Port.clear();
  Path.clear();
  Document.clear();
  Params.clear();
  Bookmark.clear();
}

std::string TUriParser::GetFullURI() const {
  std::string out;
  out.reserve(Protocol.size() + UserName.size() + Password.size() + Host.size() + Port.size() +
              Path.size() + Document.size() + Params.size() + 8);
  // A relative URI (no protocol, no host) comes out as path, document and params only. A host with
  // no protocol still gets "://" before it.
  if (!Protocol.empty() || !Host.empty()) AppendPrefix(out, *this);
  out += Path;
  out += Document;
  if (!Params.empty()) {
    out += '?';
    out += Params;
  }
  return out;
}

std::string TUriParser::GetFullURIWithBookmark() const {
  std::string out = GetFullURI();
  // The bookmark goes after the params, as Parse took it.
  if (!Bookmark.empty()) {
    out += '#';
    out += Bookmark;
  }
  return out;
}

}  // namespace skimbolt
