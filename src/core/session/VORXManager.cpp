#include "session/VORXManager.h"

#include <unordered_set>

#include "config/Options.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/WebAddress.h"

namespace skimbolt {
namespace {

constexpr std::string_view kSiteStart = "<Site>";
constexpr std::string_view kSiteEnd = "</Site>";

std::string IntegerText(std::int32_t value) { return std::to_string(value); }

std::string SettingText(const TVORXSettingElement &element, const TOptions &options) {
  if (element.Kind == TVORXValueKind::Boolean) return std::string(VORXBoolText(options.GetBool(element.Option)));
  return IntegerText(options.GetInt(element.Option));
}

std::string SiteOptionText(const TVORXSiteOptionElement &element, const TSiteWalkerCapabilities &caps) {
  return std::visit(
      [&caps](auto member) -> std::string {
        const auto &value = caps.*member;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
          return std::string(VORXBoolText(value));
        } else if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else {
          return IntegerText(static_cast<std::int32_t>(value));
        }
      },
      element.Member);
}

void StoreSiteOption(const TVORXSiteOptionElement &element, const TVORXValue &value, TSiteWalkerCapabilities &caps) {
  std::visit(
      [&caps, &value](auto member) {
        auto &field = caps.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
          if (const bool *b = std::get_if<bool>(&value)) field = *b;
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (const std::string *s = std::get_if<std::string>(&value)) field = *s;
        } else {
          if (const std::int32_t *i = std::get_if<std::int32_t>(&value)) field = static_cast<T>(*i);
        }
      },
      element.Member);
}

// The document is closed: its site list and its root end after the last site.
bool IsComplete(std::string_view text) {
  const std::size_t listEnd = FindNoCase(text, "</SiteList>");
  if (listEnd == std::string_view::npos) return false;
  return FindNoCase(text, "</VORX>", listEnd) != std::string_view::npos;
}

std::string DescriptionText(std::string_view description, std::string_view name, bool cdata = false,
                            std::string_view lang = {}) {
  std::string value = ReadVORXElement(description, name, cdata, lang.empty() ? "" : "Lang", lang);
  value = cdata ? UnescapeVORXCdata(value) : UnescapeVORXText(value);
  return value.empty() ? std::string("-") : value;
}

}  // namespace

void TVORXManager::WriteSite(std::string &out, const TSiteItem &item) const {
  WriteVORXLine(out, 3, "<Site>");
  WriteVORXElement(out, "Url", item.URL, 2);
  WriteVORXLine(out, 4, "<Options>");
  const TSiteWalkerCapabilities defaults;
  const TSiteWalkerCapabilities &caps = item.Capabilities ? *item.Capabilities : defaults;
  for (const auto &element : VORXSiteOptionElements()) WriteVORXElement(out, element.Element, SiteOptionText(element, caps), 3);
  WriteVORXLine(out, 4, "</Options>");
  WriteVORXLine(out, 3, "</Site>");
}

std::string TVORXManager::BuildDocument(const TSiteList &sites, bool selectedOnly, bool withDescription,
                                        bool withSettings) {
  saveProgress_ = 0;
  std::string out;
  WriteVORXLine(out, 0, kVORXDeclaration);
  WriteVORXLine(out, 1, "<VORX>");
  WriteVORXLine(out, 2, "<Signature>");
  WriteVORXElement(out, "Manager", kVORXManagerName, 1);
  WriteVORXElement(out, "Version", kVORXVersion, 1);
  WriteVORXLine(out, 2, "</Signature>");
  if (withDescription) {
    WriteVORXLine(out, 2, "<Description>");
    WriteVORXElement(out, "Author", Description.Author, 1);
    WriteVORXElement(out, "WebSite", Description.WebSite, 1);
    WriteVORXElement(out, "Mail", Description.Mail, 1);
    WriteVORXElement(out, "Comment", Description.CommentEN, 1, true, "Lang", "en");
    WriteVORXElement(out, "Comment", Description.CommentFR, 1, true, "Lang", "fr");
    WriteVORXElement(out, "PopUp", VORXBoolText(Description.PopUp), 1);
    WriteVORXLine(out, 2, "</Description>");
    if (withSettings) {
      WriteVORXLine(out, 2, "<Settings>");
      for (const auto &element : VORXSettingElements())
        WriteVORXElement(out, element.Element, SettingText(element, options_), 1);
      WriteVORXLine(out, 2, "</Settings>");
    }
  }
  WriteVORXLine(out, 2, "<SiteList>");
  const double step = sites.Count() == 0 ? 99.0 : 100.0 / static_cast<double>(sites.Count());
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    if (!selectedOnly || sites.Row(i).Selected) WriteSite(out, sites.Item(i));
    saveProgress_ += step;
    Publish(saveProgress_);
  }
  WriteVORXLine(out, 2, "</SiteList>");
  WriteVORXLine(out, 1, "</VORX>");
  saveProgress_ = 100;
  return out;
}

TVORXDocument TVORXManager::ParseDocument(std::string_view text, bool withDescription) {
  loadProgress_ = 0;
  TVORXDocument document;
  auto damage = [&document] {
    if (document.Error == TVORXError::None) document.Error = TVORXError::Repairable;
  };
  if (!HasVORXSignature(text)) {
    document.Error = TVORXError::NotASession;
    error_ = document.Error;
    return document;
  }
  if (!IsComplete(text)) {
    document.Error = TVORXError::Truncated;
    error_ = document.Error;
    return document;
  }

  if (withDescription) {
    const std::string description = ReadVORXElement(text, "Description");
    document.Description.Author = DescriptionText(description, "Author");
    document.Description.WebSite = DescriptionText(description, "WebSite");
    document.Description.Mail = DescriptionText(description, "Mail");
    document.Description.CommentEN = DescriptionText(description, "Comment", true, "en");
    document.Description.CommentFR = DescriptionText(description, "Comment", true, "fr");
    const auto popUp = ParseVORXBool(ReadVORXElement(description, "PopUp"));
    if (popUp) {
      document.Description.PopUp = *popUp;
    } else {
      damage();
    }

    const std::string settings = ReadVORXElement(text, "Settings");
    document.HasSettings = !settings.empty();
    const auto elements = VORXSettingElements();
    for (std::size_t i = 0; i < elements.size() && document.HasSettings; ++i) {
      const std::string value = UnescapeVORXText(ReadVORXElement(settings, elements[i].Element));
      if (value.empty()) continue;
      if (elements[i].Kind == TVORXValueKind::Boolean) {
        document.Booleans[i] = ParseVORXBool(value);
      } else if (const auto number = ParseVORXInteger(value)) {
        document.Integers[i] = ClampSetting(elements[i], *number);
      }
    }
  }

  // Site blocks, in order. A block that lost its end runs into the next
  // start (or to the end of the list): its part before that start is a
  // damaged block, still read for its address and whatever options it has.
  const std::string_view list = [&text]() -> std::string_view {
    const std::size_t start = FindNoCase(text, "<SiteList>");
    const std::size_t end = start == std::string_view::npos ? start : FindNoCase(text, "</SiteList>", start);
    if (start == std::string_view::npos || end == std::string_view::npos) return {};
    return text.substr(start + 10, end - start - 10);
  }();
  std::unordered_set<std::string_view> taken;
  const auto elements = VORXSiteOptionElements();
  const auto readBlock = [&](std::string_view block, bool damaged) {
    // Two identical blocks are one site.
    if (!taken.insert(block).second) return;
    TVORXSiteRecord site;
    site.Url = UnescapeVORXText(ReadVORXElement(block, "Url"));
    if (site.Url.empty()) {
      ++document.LostSiteBlocks;
      damage();
      return;
    }
    // Only web addresses become sites, whatever the file says.
    if (!IsWebAddress(site.Url)) {
      ++document.RefusedSites;
      damage();
      return;
    }
    if (damaged) {
      ++document.RecoveredSites;
      damage();
    }
    const auto options = FindVORXElement(block, "Options");
    std::string_view optionText = options ? std::string_view(*options) : std::string_view();
    if (!options && damaged) {
      // The options of a damaged block may have lost their end too.
      const std::size_t open = FindNoCase(block, "<Options>");
      if (open != std::string_view::npos) optionText = block.substr(open + 9);
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto &element = elements[i];
      const auto raw = FindVORXElement(optionText, element.Element);
      if (element.Kind == TVORXValueKind::String) {
        site.Values[i] = UnescapeVORXText(raw.value_or(std::string()));
        continue;
      }
      const std::string value = raw ? UnescapeVORXText(*raw) : std::string();
      if (element.Kind == TVORXValueKind::Boolean) {
        if (const auto b = ParseVORXBool(value)) site.Values[i] = *b;
      } else if (const auto number = ParseVORXInteger(value)) {
        site.Values[i] = ClampSiteOption(element, *number, options_);
      }
      if (!site.Values[i]) {
        ++document.RepairedOptions;
        damage();
      }
    }
    document.Sites.push_back(std::move(site));
  };
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = FindNoCase(list, kSiteStart, at);
    if (start == std::string_view::npos) break;
    const std::size_t end = FindNoCase(list, kSiteEnd, start + kSiteStart.size());
    if (end == std::string_view::npos) {
      // The last block lost its end: it runs to the end of the list, and may
      // hold further starts.
      std::string_view rest = list.substr(start);
      for (std::size_t inner = FindNoCase(rest, kSiteStart, 1); inner != std::string_view::npos;
           inner = FindNoCase(rest, kSiteStart, 1)) {
        readBlock(rest.substr(0, inner), true);
        rest = rest.substr(inner);
      }
      readBlock(rest, true);
      break;
    }
    std::string_view block = list.substr(start, end + kSiteEnd.size() - start);
    at = end + kSiteEnd.size();
    for (std::size_t inner = FindNoCase(block, kSiteStart, 1); inner != std::string_view::npos;
         inner = FindNoCase(block, kSiteStart, 1)) {
      readBlock(block.substr(0, inner), true);
      block = block.substr(inner);
    }
    readBlock(block, false);
  }
  loadProgress_ = 100;
  error_ = document.Error;
  return document;
}

void TVORXManager::ApplySettings(const TVORXDocument &document) {
  const auto elements = VORXSettingElements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (document.Booleans[i]) options_.SetParameter(elements[i].Option, *document.Booleans[i]);
    if (document.Integers[i]) options_.SetParameter(elements[i].Option, *document.Integers[i]);
  }
}

std::size_t TVORXManager::AddSites(const TVORXDocument &document, ISiteAdder &adder, std::ptrdiff_t insertPosition) {
  loadProgress_ = 0;
  std::size_t added = 0;
  const double step = document.Sites.empty() ? 99.0 : 100.0 / static_cast<double>(document.Sites.size());
  for (const auto &site : document.Sites) {
    const auto capabilities = SiteCapabilities(site);
    if (adder.AddSite(false, true, insertPosition != -1, insertPosition, 0, *capabilities, site.Url)) {
      ++added;
      if (insertPosition != -1) ++insertPosition;
    } else if (error_ == TVORXError::None) {
      error_ = TVORXError::Repairable;
    }
    loadProgress_ += step;
    Publish(loadProgress_);
  }
  loadProgress_ = 100;
  return added;
}

std::unique_ptr<TSiteWalkerCapabilities> TVORXManager::SiteCapabilities(const TVORXSiteRecord &site) const {
  const auto elements = VORXSiteOptionElements();
  auto capabilities = CreateCapabilities(options_);
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (site.Values[i]) StoreSiteOption(elements[i], *site.Values[i], *capabilities);
  return capabilities;
}

bool TVORXManager::TakesEverySite(const TVORXDocument &document, const ISiteAdder &adder) const {
  for (const auto &site : document.Sites)
    if (adder.RefusalOf(*SiteCapabilities(site), site.Url) != TAddSiteRefusal::None) return false;
  return true;
}

}  // namespace skimbolt
