/*
 * Fills a LoopbackSite with linked HTML pages of the shape a SyntheticShape gives, and returns a
 * map of what it wrote. Links are first planned as page indices in `links`, which runs parallel to
 * map.pages, using either the tree or the flat layout. Extra targets are drawn from an mt19937
 * seeded by shape.seed, so the same shape gives the same links. A second pass turns each page's
 * indices into paths, adds messenger and external anchors numbered across the whole site, and
 * registers the HTML.
 */
#include "SyntheticSite.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace skimbolt::loopback {

namespace {

constexpr std::size_t kMaxPages = 100000;

// Builds the href and the bare identifier for messenger contact number `number`. For example,
// "icq" with 1 gives id "100001" and href "icq:100001", while "skype" with 0 gives
// "skype:lbuser0?call".
std::pair<std::string, std::string> MessengerLink(const std::string& scheme, std::size_t number) {
  std::string id;
  if (scheme == "icq")
    id = std::to_string(100000 + number);
  else if (scheme == "xmpp" || scheme == "msnim" || scheme == "gtalk")
    id = "lbuser" + std::to_string(number) + "@example.org";
  else
    id = "lbuser" + std::to_string(number);
  std::string href = scheme + ":" + id;
  if (scheme == "skype") href += "?call";
  return {href, id};
}

// Draws `count` distinct indices in [0, size) other than `self` and those in `taken`.
void DrawDistinct(std::mt19937& random, std::size_t size, std::size_t self, std::size_t count,
                  std::vector<std::size_t>& taken) {
  // The free slots are all indices, minus self, minus the taken ones that are not self. With size
  // 11, self 4 and taken {5, 0}, 8 remain. count is cut to that, so the rejection loop below can
  // always finish.
  std::size_t available = size - 1 - std::count_if(taken.begin(), taken.end(), [&](std::size_t t) {
                            return t != self;
                          });
  count = std::min(count, available);
  while (count > 0) {
    std::size_t pick = random() % size;
    if (pick == self || std::find(taken.begin(), taken.end(), pick) != taken.end()) continue;
    taken.push_back(pick);
    --count;
  }
}

}  // namespace

SyntheticSiteMap BuildSyntheticSite(LoopbackSite& site, const SyntheticShape& shape) {
  if (shape.externalLinks > 0 && shape.externalSites.empty())
    throw std::invalid_argument("synthetic site: external links asked without external sites");
  if (shape.messengerLinks > 0 && shape.messengerSchemes.empty())
    throw std::invalid_argument("synthetic site: messenger links asked without schemes");

  std::mt19937 random(shape.seed);
  SyntheticSiteMap map;
  std::vector<std::vector<std::size_t>> links;
  map.pages.push_back({"/", 0, {}});
  links.emplace_back();

  if (shape.layout == SyntheticShape::Layout::Tree) {
    std::vector<std::string> folders = {"/"};
    std::size_t levelBegin = 0;
    // Each level's parents are the pages the previous level added, [levelBegin, levelEnd). With
    // depth 2 and width 3, ids 1-3 go under page 0 and ids 4-12 under pages 1-3, 13 pages in all.
    for (std::size_t level = 1; level <= shape.depth; ++level) {
      std::size_t levelEnd = map.pages.size();
      for (std::size_t parent = levelBegin; parent < levelEnd; ++parent) {
        for (std::size_t child = 0; child < shape.width; ++child) {
          std::size_t id = map.pages.size();
          if (id >= kMaxPages) throw std::invalid_argument("synthetic site: too many pages");
          // folders[parent] is the parent's own folder, so child 4 of page 1 lands at
          // "/s1/s4/p4.html".
          std::string folder = shape.nestedFolders ? folders[parent] + "s" + std::to_string(id) + "/" : "/";
          map.pages.push_back({folder + "p" + std::to_string(id) + ".html", level, {}});
          folders.push_back(folder);
          links.emplace_back();
          links[parent].push_back(id);
        }
      }
      levelBegin = levelEnd;
    }
    // Cross links are drawn only once the whole tree exists. A page's children are already in its
    // taken list, so they are not drawn again.
    for (std::size_t page = 0; page < map.pages.size(); ++page)
      DrawDistinct(random, map.pages.size(), page, shape.crossLinks, links[page]);
  } else {
    // At most 99999 flat pages, so that with the start page the site stays within kMaxPages.
    if (shape.pages >= kMaxPages) throw std::invalid_argument("synthetic site: too many pages");
    for (std::size_t id = 1; id <= shape.pages; ++id) {
      map.pages.push_back({"/p" + std::to_string(id) + ".html", 1, {}});
      links.emplace_back();
    }
    // The start page opens the first pages, each page opens the next one (so all
    // are reachable), the rest of its links go to pseudo-random pages.
    for (std::size_t id = 1; id <= std::min(shape.linksPerPage, shape.pages); ++id) links[0].push_back(id);
    for (std::size_t id = 1; id <= shape.pages && shape.linksPerPage > 0; ++id) {
      // The ring link: page id opens id + 1, and the last page wraps to 1 (with 10 pages, page 10
      // links to page 1).
      if (shape.pages > 1) links[id].push_back(id % shape.pages + 1);
      std::vector<std::size_t> taken = links[id];
      taken.push_back(0);  // the start page is not drawn
      // The remaining links come from [0, pages], excluding self, the ring link and 0. For
      // example, linksPerPage 3 leaves 2 to draw.
      DrawDistinct(random, shape.pages + 1, id, shape.linksPerPage - links[id].size(), taken);
      links[id].assign(taken.begin(), taken.end());
      // Drops the 0 pushed into taken, which leaves the ring link first and the drawn pages after
      // it.
      links[id].erase(std::find(links[id].begin(), links[id].end(), 0));
    }
  }

  std::size_t messengerNumber = 0;
  std::size_t externalNumber = 0;
  for (std::size_t page = 0; page < map.pages.size(); ++page) {
    SyntheticPage& info = map.pages[page];
    std::string html = "<html><head><title>Synthetic page " + std::to_string(page) + "</title></head><body>\n<h1>Page " +
                       std::to_string(page) + "</h1>\n<ul>\n";
    for (std::size_t target : links[page]) {
      const std::string& path = map.pages[target].path;
      info.links.push_back(path);
      html += "<li><a href=\"" + (shape.absoluteLinks ? site.Url(path) : path) + "\">page " + std::to_string(target) +
              "</a></li>\n";
    }
    for (std::size_t k = 0; k < shape.messengerLinks; ++k, ++messengerNumber) {
      // messengerNumber runs across all pages, so schemes and numbers rotate site-wide rather than
      // restarting on each page.
      const std::string& scheme = shape.messengerSchemes[messengerNumber % shape.messengerSchemes.size()];
      auto [href, id] = MessengerLink(scheme, messengerNumber);
      html += "<li><a href=\"" + href + "\">contact " + std::to_string(messengerNumber) + "</a></li>\n";
      map.messengerHrefs.push_back(href);
      map.messengerIds.emplace_back(scheme, id);
    }
    for (std::size_t k = 0; k < shape.externalLinks; ++k, ++externalNumber) {
      std::string url = shape.externalSites[externalNumber % shape.externalSites.size()] + "/x" +
                        std::to_string(externalNumber) + ".html";
      html += "<li><a href=\"" + url + "\">elsewhere</a></li>\n";
      map.externalLinks.push_back(url);
    }
    html += "</ul>\n";
    if (shape.paddingBytes > 0) html += "<p>" + std::string(shape.paddingBytes, 'z') + "</p>\n";
    html += "</body></html>\n";
    site.SetPage(info.path, LoopbackPage::Html(std::move(html)));
  }
  return map;
}

}  // namespace skimbolt::loopback
