/*
 * Reads the demo web's manifest line by line into sites, pages and a start point, throwing
 * EDemoWeb with the 1-based line number at the first bad line. Each line is split on blanks and
 * its first field picks the kind. The checks see only the sites and pages read so far, so a site
 * line must come before every start or page line that names it.
 */
#include "DemoManifest.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <string>
#include <vector>

namespace skimbolt::demo {

namespace {

// The fields of `line` separated by blanks (space, tab, carriage return).
std::vector<std::string> SplitBlanks(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > begin) fields.emplace_back(line.substr(begin, i - begin));
  }
  return fields;
}

// Joins fields[first..] with single spaces and gives an empty string when first is past the end,
// so a title written "My   Site" comes back as "My Site".
std::string JoinFrom(const std::vector<std::string> &fields, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < fields.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += fields[i];
  }
  return text;
}

EDemoWeb LineError(std::size_t lineNumber, const std::string &what) {
  return EDemoWeb("manifest line " + std::to_string(lineNumber) + ": " + what);
}

int ParseStatus(const std::string &text) {
  // Takes exactly three digits: "301" gives 301, while "30", "3010" or "+30" give -1, and the next
  // check also refuses "099".
  if (text.size() != 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  const int status = std::stoi(text);
  return status >= 100 ? status : -1;
}

}  // namespace

const TDemoSite *TDemoManifest::FindSite(std::string_view name) const {
  for (const TDemoSite &site : Sites)
    if (site.Name == name) return &site;
  return nullptr;
}

bool IsLoopbackAddress(std::string_view address) {
  in_addr parsed{};
  const std::string text(address);
  // inet_pton returns 1 only for a dotted IPv4 literal, so host names and IPv6 text are refused.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  return (ntohl(parsed.s_addr) >> 24) == 127;
}

TDemoManifest ParseDemoManifest(std::string_view text) {
  TDemoManifest manifest;
  bool haveStart = false;
  std::size_t lineNumber = 0;
  std::size_t position = 0;
  // The <= lets a last line without a newline be read. Text ending in a newline gives one more,
  // empty, line that is skipped, and empty text still fails on the missing start line.
  while (position <= text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    ++lineNumber;
    const std::vector<std::string> fields = SplitBlanks(line);
    // Only a first field beginning with '#' makes a comment line; a '#' later in a line stays as
    // text.
    if (fields.empty() || fields[0][0] == '#') continue;
    const std::string &kind = fields[0];
    if (kind == "site") {
      if (fields.size() < 3) throw LineError(lineNumber, "site needs a name and an address");
      if (manifest.FindSite(fields[1])) throw LineError(lineNumber, "site " + fields[1] + " given twice");
      if (!IsLoopbackAddress(fields[2]))
        throw LineError(lineNumber, "address " + fields[2] + " is not inside 127.0.0.0/8");
      for (const TDemoSite &site : manifest.Sites)
        if (site.Address == fields[2]) throw LineError(lineNumber, "address " + fields[2] + " given twice");
      manifest.Sites.push_back({fields[1], fields[2], JoinFrom(fields, 3)});
    } else if (kind == "start") {
      if (fields.size() != 3 || fields[2].empty() || fields[2][0] != '/')
        throw LineError(lineNumber, "start needs a site and a path beginning with /");
      if (!manifest.FindSite(fields[1])) throw LineError(lineNumber, "unknown site " + fields[1]);
      manifest.StartSite = fields[1];
      manifest.StartPath = fields[2];
      haveStart = true;
    } else if (kind == "page") {
      if (fields.size() != 6 && fields.size() != 7)
        throw LineError(lineNumber, "page needs a site, a path, a status, a media type, a body file and maybe a location");
      if (!manifest.FindSite(fields[1])) throw LineError(lineNumber, "unknown site " + fields[1]);
      if (fields[2][0] != '/') throw LineError(lineNumber, "path " + fields[2] + " does not begin with /");
      const int status = ParseStatus(fields[3]);
      if (status < 0) throw LineError(lineNumber, "bad status " + fields[3]);
      const bool redirect = status / 100 == 3;
      // A 3xx status needs the seventh field and any other status must not have one, so "302" with
      // six fields or "200" with seven is refused.
      if (redirect != (fields.size() == 7))
        throw LineError(lineNumber, redirect ? "a redirection needs a location" : "only a redirection has a location");
      // Pages are keyed on site and path together, so two sites may each serve "/".
      for (const TDemoPage &page : manifest.Pages)
        if (page.Site == fields[1] && page.Path == fields[2])
          throw LineError(lineNumber, "page " + fields[2] + " given twice");
      manifest.Pages.push_back(
          {fields[1], fields[2], status, fields[4], fields[5], fields.size() == 7 ? fields[6] : std::string()});
    } else {
      throw LineError(lineNumber, "unknown line kind " + kind);
    }
  }
  if (!haveStart) throw EDemoWeb("manifest: no start line");
  return manifest;
}

}  // namespace skimbolt::demo
