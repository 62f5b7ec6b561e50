// Generator of synthetic web sites for walks and benchmarks: fills a loopback
// site with linked HTML pages of a chosen shape and tells what it made.
// No gtest here: benchmarks use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackSite.h"

namespace skimbolt::loopback {

struct SyntheticShape {
  enum class Layout {
    Tree,  // start page + `width` children per page, `depth` levels below the start page
    Flat,  // `pages` pages beside the start page, each with `linksPerPage` links
  };
  Layout layout = Layout::Tree;
  std::size_t depth = 2;
  std::size_t width = 3;
  std::size_t pages = 10;
  std::size_t linksPerPage = 3;
  // Tree: further links per page to pseudo-random pages of the site (may point upwards).
  std::size_t crossLinks = 0;
  // Tree: a page of level L lies L folders deep ("/s1/s4/p4.html"); else all in "/".
  bool nestedFolders = true;
  // Links written as full URLs instead of root-relative paths.
  bool absoluteLinks = false;
  // Messenger anchors per page, their schemes taken in turn.
  std::size_t messengerLinks = 0;
  std::vector<std::string> messengerSchemes = {"skype"};
  // Links per page to other sites (base URLs taken in turn, e.g. another LoopbackSite's BaseUrl()).
  std::size_t externalLinks = 0;
  std::vector<std::string> externalSites;
  std::size_t paddingBytes = 0;  // filler text per page
  std::uint32_t seed = 1;
};

struct SyntheticPage {
  std::string path;                // as registered on the site
  std::size_t level = 0;           // 0 for the start page
  std::vector<std::string> links;  // paths of the site's pages it links to, in page order
};

struct SyntheticSiteMap {
  std::vector<SyntheticPage> pages;  // [0] is the start page "/"
  // Messenger anchors: the href as written and (scheme, identifier) it carries.
  std::vector<std::string> messengerHrefs;
  std::vector<std::pair<std::string, std::string>> messengerIds;
  std::vector<std::string> externalLinks;  // full URLs of links to other sites
};

// Registers the pages on the site (replacing pages of the same paths) and returns
// their map. Deterministic for a given shape. Link counts above the number of other
// pages are capped. Throws std::invalid_argument above 100000 pages, or when
// messenger or external links are asked without schemes or sites.
SyntheticSiteMap BuildSyntheticSite(LoopbackSite& site, const SyntheticShape& shape);

}  // namespace skimbolt::loopback
