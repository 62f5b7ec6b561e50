// Walks generated sites with libcurl and compares what is served with the map the
// generator returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "LoopbackWeb.h"
#include "SyntheticSite.h"
#include "curl_fetch.h"

namespace skimbolt::loopback {
namespace {

// Collects the value of every double-quoted href attribute in the order it appears, duplicates
// included; single-quoted or unquoted hrefs are not matched. The regex is static, so it is
// compiled once for all calls.
std::vector<std::string> Hrefs(const std::string& html) {
  static const std::regex href("href=\"([^\"]*)\"");
  std::vector<std::string> found;
  for (std::sregex_iterator it(html.begin(), html.end(), href), end; it != end; ++it) found.push_back((*it)[1]);
  return found;
}

// Counts the slashes and subtracts one for the leading slash, so "/" gives 0 and "/d1/d2/p.html"
// gives 2.
std::size_t PathDepth(const std::string& path) { return std::count(path.begin(), path.end(), '/') - 1; }

struct Walk {
  std::map<std::string, std::vector<std::string>> siteLinks;  // page path -> links inside the site, in order
  std::vector<std::string> otherHrefs;                        // messenger and outside links, in page order
};

// Breadth-first walk from "/" over the site's own links (root-relative or full).
Walk WalkSite(const LoopbackSite& site) {
  // Each path enters the queue at most once because of seen, so each page is fetched exactly once
  // however many pages link to it.
  Walk walk;
  std::deque<std::string> queue = {"/"};
  std::set<std::string> seen = {"/"};
  const std::string base = site.BaseUrl();
  while (!queue.empty()) {
    std::string path = queue.front();
    queue.pop_front();
    FetchResult result = Fetch(site.Url(path));
    EXPECT_EQ(result.status, 200) << path;
    // operator[] creates the entry even for a page with no links, so siteLinks ends up with one
    // key per page fetched.
    auto& links = walk.siteLinks[path];
    for (std::string href : Hrefs(result.body)) {
      // Strips a full URL on this site down to its root-relative path, e.g. base + "/a/b.html"
      // becomes "/a/b.html", so both link styles compare equal against the map.
      if (href.rfind(base + "/", 0) == 0) href.erase(0, base.size());
      // Whatever still lacks a leading slash, such as messenger or outside links, is recorded but
      // never fetched.
      if (href.rfind("/", 0) != 0) {
        walk.otherHrefs.push_back(href);
        continue;
      }
      // links keeps every site link as served, repeats included, while only unseen paths are
      // queued.
      links.push_back(href);
      if (seen.insert(href).second) queue.push_back(href);
    }
  }
  return walk;
}

struct ShapeCase {
  const char* name;
  SyntheticShape shape;
  std::size_t expectedPages;
};

std::vector<ShapeCase> ShapeCases() {
  std::vector<ShapeCase> cases;
  SyntheticShape tree;
  tree.width = 3;
  tree.depth = 2;
  // A tree page count is the sum of width^level over levels 0..depth: 1 + 3 + 9 = 13 here, and 1 +
  // 2 + 4 + 8 + 16 = 31 for the deep case.
  cases.push_back({"tree 3x2", tree, 1 + 3 + 9});

  SyntheticShape deep = tree;
  deep.width = 2;
  deep.depth = 4;
  deep.crossLinks = 2;
  deep.absoluteLinks = true;
  cases.push_back({"deep tree with cross links, full URLs", deep, 1 + 2 + 4 + 8 + 16});

  SyntheticShape shallow = tree;
  shallow.nestedFolders = false;
  shallow.messengerLinks = 2;
  shallow.messengerSchemes = {"skype", "icq", "xmpp"};
  cases.push_back({"tree in one folder with messenger links", shallow, 13});

  SyntheticShape flat;
  flat.layout = SyntheticShape::Layout::Flat;
  flat.pages = 20;
  flat.linksPerPage = 4;
  flat.externalLinks = 1;
  flat.externalSites = {"http://127.0.0.50:8080", "http://127.0.0.51:8081"};
  // Both flat cases expect one page more than pages: 20 gives 21 and 3 gives 4.
  cases.push_back({"flat 20 pages, 4 links", flat, 21});

  SyntheticShape crowded = flat;
  crowded.pages = 3;
  crowded.linksPerPage = 10;  // more than the other pages: capped
  cases.push_back({"flat with capped links", crowded, 4});
  return cases;
}

TEST(SyntheticSite, ServesEveryPageOfTheMapWithTheLinksItLists) {
  for (const auto& c : ShapeCases()) {
    SCOPED_TRACE(c.name);
    LoopbackWeb web;
    LoopbackSite& site = web.AddSite();
    SyntheticSiteMap map = BuildSyntheticSite(site, c.shape);
    // An ASSERT failure returns from the whole test, so the remaining shapes are skipped.
    ASSERT_EQ(map.pages.size(), c.expectedPages);
    EXPECT_EQ(map.pages.front().path, "/");

    Walk walk = WalkSite(site);
    ASSERT_EQ(walk.siteLinks.size(), map.pages.size()) << "every page is reachable from the start page";
    std::vector<std::string> expectedOther;
    for (const auto& page : map.pages) {
      SCOPED_TRACE(page.path);
      // A map path the walk never reached reads as an empty vector here, so the comparison fails
      // instead of crashing.
      EXPECT_EQ(walk.siteLinks[page.path], page.links);
      std::set<std::string> distinct(page.links.begin(), page.links.end());
      EXPECT_EQ(distinct.size(), page.links.size()) << "no link twice on a page";
      EXPECT_EQ(distinct.count(page.path), 0u) << "no page links to itself";
    }
    for (const auto& href : map.messengerHrefs) expectedOther.push_back(href);
    for (const auto& url : map.externalLinks) expectedOther.push_back(url);
    std::vector<std::string> seenOther = walk.otherHrefs;
    // Walk order and map order differ, so both lists are sorted and compared as multisets.
    std::sort(expectedOther.begin(), expectedOther.end());
    std::sort(seenOther.begin(), seenOther.end());
    EXPECT_EQ(seenOther, expectedOther);
  }
}

TEST(SyntheticSite, TreeLevelsMatchFolderDepthAndFanOut) {
  SyntheticShape shape;
  shape.width = 3;
  shape.depth = 3;
  LoopbackWeb web;
  SyntheticSiteMap map = BuildSyntheticSite(web.AddSite(), shape);
  std::map<std::size_t, std::size_t> perLevel;
  for (const auto& page : map.pages) {
    ++perLevel[page.level];
    // A page's level equals its folder depth; leaves sit at level == depth and have no links.
    EXPECT_EQ(PathDepth(page.path), page.level) << page.path;
    EXPECT_EQ(page.links.size(), page.level < shape.depth ? shape.width : 0u) << page.path;
    for (const auto& link : page.links) {
      // Children lie in a sub-folder of the parent's folder.
      std::string folder = page.path.substr(0, page.path.rfind('/') + 1);
      EXPECT_EQ(link.rfind(folder, 0), 0u) << link;
    }
  }
  // With width 3, the level sizes are 3^0..3^3.
  EXPECT_EQ(perLevel, (std::map<std::size_t, std::size_t>{{0, 1}, {1, 3}, {2, 9}, {3, 27}}));
  // No page URL is a leading part of another one (a crawler may match URLs by substring).
  for (const auto& a : map.pages)
    for (const auto& b : map.pages)
      if (&a != &b && a.path != "/") {
        // "/" is skipped because it is contained in every path.
        EXPECT_EQ(b.path.find(a.path), std::string::npos) << a.path << " in " << b.path;
      }
}

TEST(SyntheticSite, MessengerLinksFollowTheirSchemes) {
  SyntheticShape shape;
  shape.layout = SyntheticShape::Layout::Flat;
  shape.pages = 4;
  shape.linksPerPage = 1;
  shape.messengerLinks = 3;
  shape.messengerSchemes = {"skype", "icq", "msnim", "aim"};
  LoopbackWeb web;
  SyntheticSiteMap map = BuildSyntheticSite(web.AddSite(), shape);
  // 15 hrefs: the five pages that the flat layout gives for pages = 4, times three messenger links
  // each.
  ASSERT_EQ(map.messengerHrefs.size(), 5u * 3u);
  ASSERT_EQ(map.messengerIds.size(), map.messengerHrefs.size());
  std::set<std::string> ids;
  for (std::size_t i = 0; i < map.messengerHrefs.size(); ++i) {
    const auto& [scheme, id] = map.messengerIds[i];
    // Schemes rotate by href index: i = 5 with four schemes picks index 1, "icq".
    EXPECT_EQ(scheme, shape.messengerSchemes[i % shape.messengerSchemes.size()]);
    EXPECT_EQ(map.messengerHrefs[i].rfind(scheme + ":" + id, 0), 0u) << map.messengerHrefs[i];
    if (scheme == "skype") {
      EXPECT_EQ(map.messengerHrefs[i], "skype:" + id + "?call");
    }
    if (scheme == "icq") {
      EXPECT_TRUE(std::all_of(id.begin(), id.end(), ::isdigit)) << id;
    }
    std::string lower = id;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(lower, id);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), map.messengerIds.size()) << "identifiers are distinct";
}

TEST(SyntheticSite, SameShapeGivesTheSameSite) {
  SyntheticShape shape;
  shape.crossLinks = 3;
  shape.depth = 3;
  LoopbackWeb web;
  SyntheticSiteMap first = BuildSyntheticSite(web.AddSite(), shape);
  SyntheticSiteMap second = BuildSyntheticSite(web.AddSite(), shape);
  ASSERT_EQ(first.pages.size(), second.pages.size());
  for (std::size_t i = 0; i < first.pages.size(); ++i) {
    EXPECT_EQ(first.pages[i].path, second.pages[i].path);
    EXPECT_EQ(first.pages[i].links, second.pages[i].links);
  }
}

// Each shape asks for something with nothing to draw from, or for a tree of 1 + 100 + 10000 +
// 1000000 pages.
TEST(SyntheticSite, RefusesShapesItCannotBuild) {
  LoopbackWeb web;
  LoopbackSite& site = web.AddSite();
  SyntheticShape noSites;
  noSites.externalLinks = 1;
  EXPECT_THROW(BuildSyntheticSite(site, noSites), std::invalid_argument);
  SyntheticShape noSchemes;
  noSchemes.messengerLinks = 1;
  noSchemes.messengerSchemes.clear();
  EXPECT_THROW(BuildSyntheticSite(site, noSchemes), std::invalid_argument);
  SyntheticShape huge;
  huge.width = 100;
  huge.depth = 3;
  EXPECT_THROW(BuildSyntheticSite(site, huge), std::invalid_argument);
}

}  // namespace
}  // namespace skimbolt::loopback
