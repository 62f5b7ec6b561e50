#pragma once
// The demo web's manifest: which sites the bundled demo web has (each on its
// own loopback address), which pages each serves and where a walk starts.
// Only the reader lives here; it touches no socket, so it can be fed anything.
// Format, one entry a line ('#' starts a comment):
//   site NAME ADDRESS [TITLE...]
//   start SITE PATH
//   page SITE PATH STATUS MEDIATYPE BODYFILE [LOCATION]

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt::demo {

struct TDemoSite {
  std::string Name;     // short name used by the manifest ("a")
  std::string Address;  // dotted IPv4 address inside 127.0.0.0/8
  std::string Title;
};

struct TDemoPage {
  std::string Site;       // name of its site
  std::string Path;       // request path, beginning with "/" (query included when given)
  int Status = 200;
  std::string MediaType;  // Content-Type; "-" for none
  std::string BodyFile;   // relative to the demo folder; "-" for an empty body
  std::string Location;   // redirection target: a path of the same site or a full URL
};

struct TDemoManifest {
  std::vector<TDemoSite> Sites;
  std::vector<TDemoPage> Pages;
  std::string StartSite;
  std::string StartPath = "/";

  const TDemoSite *FindSite(std::string_view name) const;
};

// A manifest or a demo file that cannot be used; the message names the line.
class EDemoWeb : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the manifest text (format in data/demo/manifest.txt). Throws EDemoWeb
// on a malformed line, an unknown site, an address outside 127.0.0.0/8, a
// duplicate site or page, or a missing start line.
TDemoManifest ParseDemoManifest(std::string_view text);

// True for a dotted IPv4 literal inside 127.0.0.0/8 (no host name accepted).
bool IsLoopbackAddress(std::string_view address);

}  // namespace skimbolt::demo
