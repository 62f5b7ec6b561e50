/*
 * Turns a site list, the session description and the settings into a session document, and turns a
 * document's bytes back into a TVORXDocument for callers to apply. BuildDocument writes the fixed
 * layout line by line. ParseDocument decodes the bytes once, checks the signature and closure, and
 * reads the description and settings. It then cuts the site list into blocks that TSiteBlockReader
 * turns into records, counting lost, refused, recovered and repaired parts. AddSites and
 * TakesEverySite build each site's capabilities the same way, from the global options overlaid
 * with what the record holds. Progress runs through saveProgress_, loadProgress_ and Publish, and
 * the outcome stays in error_.
 */
#include "session/VORXManager.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "config/Options.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/WebAddress.h"
#include "platform/AsciiText.h"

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
  // The variant holds a pointer to a capabilities field, and the branch follows the field's type,
  // not the element's Kind. Strings are returned raw because WriteVORXElement escapes them; any
  // other field type is written as a 32-bit decimal.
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

// The value of element `i` of `site` into its field of `caps`, when it was
// read and its kind is the field's.
void StoreSiteOption(std::size_t i, const TVORXSiteRecord &site, TSiteWalkerCapabilities &caps) {
  const TVORXSiteOptionElement &element = VORXSiteOptionElements()[i];
  // A value is stored only when the element's kind agrees with the field's type; otherwise the
  // field keeps the value it had, which is the global one in SiteCapabilities.
  std::visit(
      [&](auto member) {
        auto &field = caps.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
          if (element.Kind == TVORXValueKind::Boolean) field = site.Flag(i);
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (element.Kind == TVORXValueKind::String) field = site.Text(i);
        } else {
          if (element.Kind == TVORXValueKind::Integer) field = static_cast<T>(site.Number(i));
        }
      },
      element.Member);
}

std::string DescriptionText(std::string_view description, std::string_view name, bool cdata = false,
                            std::string_view lang = {}) {
  // The Lang attribute is searched for only when a language is given, matching how the two Comment
  // elements are written.
  std::string value = ReadVORXElement(description, name, cdata, lang.empty() ? "" : "Lang", lang);
  value = cdata ? UnescapeVORXCdata(value) : UnescapeVORXText(value);
  // A missing or empty text reads as "-", the default of every description text, so a missing text
  // and "-" cannot be told apart after reading.
  return value.empty() ? std::string("-") : value;
}


constexpr std::string_view kSiteListStart = "<SiteList>";
constexpr std::string_view kSiteListEnd = "</SiteList>";
constexpr std::string_view kUrlStart = "<Url>";
constexpr std::string_view kUrlEnd = "</Url>";
constexpr std::string_view kOptionsStart = "<Options>";
constexpr std::string_view kOptionsEnd = "</Options>";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The site-option elements by name: their names in lower case grouped by
// length, and their end tags. Built once.
class TSiteOptionNames {
 public:
  // Every name is letters only, and none is longer than this.
  static constexpr std::size_t kLongest = 32;
  static constexpr int kNone = -1;

  TSiteOptionNames() {
    const auto elements = VORXSiteOptionElements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const std::string_view name = elements[i].Element;
      lower_[i] = LowerAsciiText(name);
      endTags_[i] = "</" + std::string(name) + ">";
      // byLength_ is indexed by the name's length, so every element name must be at most kLongest
      // characters long.
      byLength_[name.size()].push_back(static_cast<int>(i));
    }
  }

  // The element whose name is `lowerName` (already in lower case); kNone.
  int Find(std::string_view lowerName) const {
    // Longer names cannot be in the table and would index past byLength_.
    if (lowerName.size() > kLongest) return kNone;
    for (const int i : byLength_[lowerName.size()])
      if (lower_[static_cast<std::size_t>(i)] == lowerName) return i;
    return kNone;
  }
  std::string_view EndTag(std::size_t i) const { return endTags_[i]; }
  // Length of the start tag "<" name ">".
  std::size_t StartTagLength(std::size_t i) const { return lower_[i].size() + 2; }

 private:
  std::array<std::string, kVORXSiteOptionCount> lower_;
  std::array<std::string, kVORXSiteOptionCount> endTags_;
  std::array<std::vector<int>, kLongest + 1> byLength_;
};

const TSiteOptionNames &SiteOptionNames() {
  // Built on first use; C++ initializes a function-local static once, even with concurrent
  // callers.
  static const TSiteOptionNames names;
  return names;
}

// Where the first start tag of each site-option element is in `text` (npos
// where there is none): the places a search for each "<Name>" from the
// start of `text` finds, taken in one pass over the text.
std::array<std::size_t, kVORXSiteOptionCount> FirstOptionTags(std::string_view text) {
  const TSiteOptionNames &names = SiteOptionNames();
  std::array<std::size_t, kVORXSiteOptionCount> first;
  first.fill(std::string_view::npos);
  std::size_t left = first.size();
  const char *base = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; left > 0 && i < size; ++i) {
    // Jumps to the next "<". The loop stops early once every element has its first place.
    const void *hit = std::memchr(base + i, '<', size - i);
    if (hit == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const char *>(hit) - base);
    char lower[TSiteOptionNames::kLongest];
    std::size_t length = 0;
    std::size_t j = i + 1;
    while (j < size && length < TSiteOptionNames::kLongest && IsAsciiLetter(base[j])) lower[length++] = LowerAscii(base[j++]);
    if (length == 0 || j >= size || base[j] != '>') continue;
    const int element = names.Find(std::string_view(lower, length));
    if (element == TSiteOptionNames::kNone) continue;
    std::size_t &place = first[static_cast<std::size_t>(element)];
    // Later occurrences are ignored, so each entry is the place FindNoCase from 0 would return.
    if (place == std::string_view::npos) {
      place = i;
      --left;
    }
  }
  return first;
}

// Reads the site blocks of one document into it, in order.
class TSiteBlockReader {
 public:
  // Ranges are worked out once per document from the current options, and only for Integer
  // elements; the other entries stay zero and are never read.
  TSiteBlockReader(const TOptions &options, TVORXDocument &document) : document_(document) {
    const auto elements = VORXSiteOptionElements();
    for (std::size_t i = 0; i < elements.size(); ++i)
      if (elements[i].Kind == TVORXValueKind::Integer) ranges_[i] = SiteOptionRange(elements[i], options);
  }

  // One block (its whole text, from its start tag); `damaged` when it lost
  // its end.
  void Read(std::string_view block, bool damaged) {
    // Two identical blocks are one site.
    if (!taken_.insert(block).second) return;
    const auto url = FindVORXElementView(block, kUrlStart, kUrlEnd);
    // A block with no Url element, or an empty one, counts as lost and nothing of it is kept.
    if (!url || url->empty()) {
      ++document_.LostSiteBlocks;
      Damage();
      return;
    }
    TVORXSiteRecord site;
    site.Url = UnescapeVORXText(*url);
    if (site.Url.empty()) {
      ++document_.LostSiteBlocks;
      Damage();
      return;
    }
    // Only web addresses become sites, whatever the file says.
    if (!IsWebAddress(site.Url)) {
      // Refused addresses are counted apart from lost blocks but still mark the document
      // repairable.
      ++document_.RefusedSites;
      Damage();
      return;
    }
    // A damaged block with a usable address is kept and counted as recovered.
    if (damaged) {
      ++document_.RecoveredSites;
      Damage();
    }
    const auto options = FindVORXElementView(block, kOptionsStart, kOptionsEnd);
    std::string_view optionText = options.value_or(std::string_view());
    if (!options && damaged) {
      // The options of a damaged block may have lost their end too.
      const std::size_t open = FindNoCase(block, kOptionsStart);
      // With no options end tag, the options run to the end of the block, so what a damaged block
      // still holds can be read.
      if (open != std::string_view::npos) optionText = block.substr(open + kOptionsStart.size());
    }
    // Runs even on empty option text, so a block without Options counts every non-text option as
    // repaired.
    ReadOptions(optionText, site);
    document_.Sites.push_back(std::move(site));
  }

 private:
  void Damage() {
    // Only the first problem sets the error; Repairable never replaces an error already set.
    if (document_.Error == TVORXError::None) document_.Error = TVORXError::Repairable;
  }

  // Each option's value: the first element of its name in `text`, up to the
  // first end tag after it, trimmed.
  void ReadOptions(std::string_view text, TVORXSiteRecord &site) {
    const TSiteOptionNames &names = SiteOptionNames();
    const auto elements = VORXSiteOptionElements();
    const auto first = FirstOptionTags(text);
    std::string unescaped;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto &element = elements[i];
      std::optional<std::string_view> raw;
      // A value runs from the first start tag to the first matching end tag after it; without that
      // end tag the value stays unread.
      if (first[i] != std::string_view::npos) {
        const std::size_t from = first[i] + names.StartTagLength(i);
        const std::size_t to = FindNoCase(text, names.EndTag(i), from);
        if (to != std::string_view::npos) raw = TrimVORXBlanks(text.substr(from, to - from));
      }
      if (element.Kind == TVORXValueKind::String) {
        // Text options are always stored, empty when missing, and are never counted as repaired.
        site.SetText(i, UnescapeVORXText(raw.value_or(std::string_view())));
        continue;
      }
      std::string_view value = raw.value_or(std::string_view());
      // Unescaping happens only when an "&" is present, which saves a copy for plain values; the
      // buffer is reused across elements.
      if (value.find('&') != std::string_view::npos) {
        unescaped = UnescapeVORXText(value);
        value = unescaped;
      }
      if (element.Kind == TVORXValueKind::Boolean) {
        if (const auto b = ParseVORXBool(value)) site.SetFlag(i, *b);
      } else if (const auto number = ParseVORXInteger(value)) {
        // Out-of-range integers are clamped and not counted as repaired: with PageRetry's 0 to 20,
        // "25" is stored as 20.
        site.SetNumber(i, std::clamp(*number, ranges_[i].Min, ranges_[i].Max));
      }
      // An absent or unparseable value, such as "Yes" for a boolean, leaves the option unset, so
      // the site later keeps the global value for it.
      if (!site.Has(i)) {
        ++document_.RepairedOptions;
        Damage();
      }
    }
  }

  TVORXDocument &document_;
  std::array<TVORXRange, kVORXSiteOptionCount> ranges_{};
  std::unordered_set<std::string_view> taken_;
};

}  // namespace

std::optional<TVORXValue> TVORXSiteRecord::Value(std::size_t element) const {
  if (!Has(element)) return std::nullopt;
  switch (VORXSiteOptionElements()[element].Kind) {
    case TVORXValueKind::Boolean:
      return Flag(element);
    case TVORXValueKind::Integer:
      return Number(element);
    case TVORXValueKind::String:
      break;
  }
  return Text(element);
}

void TVORXManager::WriteSite(std::string &out, const TSiteItem &item) const {
  WriteVORXLine(out, 3, "<Site>");
  WriteVORXElement(out, "Url", item.URL, 2);
  WriteVORXLine(out, 4, "<Options>");
  const TSiteWalkerCapabilities defaults;
  // A site without its own capabilities is written with default-constructed ones, not with the
  // global options.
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
    // Settings are written only together with the description; ParseDocument likewise reads
    // settings only when asked for the description.
    if (withSettings) {
      WriteVORXLine(out, 2, "<Settings>");
      for (const auto &element : VORXSettingElements())
        WriteVORXElement(out, element.Element, SettingText(element, options_), 1);
      WriteVORXLine(out, 2, "</Settings>");
    }
  }
  WriteVORXLine(out, 2, "<SiteList>");
  // Each row, written or skipped by selectedOnly, advances progress by the same share; 4 rows give
  // 25 each. The 99 for an empty list is never added because the loop does not run.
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

TVORXDocument TVORXManager::ParseDocument(std::string_view bytes, bool withDescription) {
  loadProgress_ = 0;
  TVORXDocument document;
  auto damage = [&document] {
    if (document.Error == TVORXError::None) document.Error = TVORXError::Repairable;
  };
  // Characters are converted here, for the whole document, and nowhere else.
  std::string converted;
  // converted must stay alive for the whole parse, since text and every view cut from it may point
  // into it.
  const std::string_view text = DecodeVORXDocument(bytes, converted);

  // The signature is checked first, so text that is no session gives NotASession even when it is
  // also cut short.
  if (!HasVORXSignature(text)) {
    document.Error = TVORXError::NotASession;
    error_ = document.Error;
    return document;
  }
  // The document is closed when its first end of site list is followed by
  // the root's end.
  const std::size_t firstListEnd = FindNoCase(text, kSiteListEnd);
  // A document cut inside or before its site list is refused whole, with no sites and no
  // description.
  if (firstListEnd == std::string_view::npos ||
      FindNoCase(text, "</VORX>", firstListEnd) == std::string_view::npos) {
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
      // A missing or unreadable PopUp keeps false and marks the document repairable; the other
      // texts fall back to "-" instead.
      damage();
    }

    const std::string settings = ReadVORXElement(text, "Settings");
    document.HasSettings = !settings.empty();
    const auto elements = VORXSettingElements();
    for (std::size_t i = 0; i < elements.size() && document.HasSettings; ++i) {
      const std::string value = UnescapeVORXText(ReadVORXElement(settings, elements[i].Element));
      // Empty values leave the setting unset. An unparseable boolean stores no value and an
      // unparseable integer is skipped, and neither marks damage.
      if (value.empty()) continue;
      if (elements[i].Kind == TVORXValueKind::Boolean) {
        document.Booleans[i] = ParseVORXBool(value);
      } else if (const auto number = ParseVORXInteger(value)) {
        document.Integers[i] = ClampSetting(elements[i], *number);
      }
    }
  }

  // The site list: from its start to the first end after it.
  const std::string_view list = [&]() -> std::string_view {
    const std::size_t start = FindNoCase(text, kSiteListStart);
    if (start == std::string_view::npos) return {};
    // If a "<SiteList>" appears only after the first "</SiteList>", its own end is searched for
    // after it.
    const std::size_t end = start < firstListEnd ? firstListEnd : FindNoCase(text, kSiteListEnd, start);
    if (end == std::string_view::npos) return {};
    return text.substr(start + kSiteListStart.size(), end - start - kSiteListStart.size());
  }();

  // Site blocks, in order. A block that lost its end runs into the next
  // start (or to the end of the list): its part before that start is a
  // damaged block, still read for its address and whatever options it has.
  TSiteBlockReader reader(options_, document);
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = FindNoCase(list, kSiteStart, at);
    if (start == std::string_view::npos) break;
    const std::size_t end = FindNoCase(list, kSiteEnd, start + kSiteStart.size());
    if (end == std::string_view::npos) {
      // The last block lost its end: it runs to the end of the list, and may
      // hold further starts.
      std::string_view rest = list.substr(start);
      // Searching from 1 skips the block's own start tag; each part before a further start is read
      // as a damaged block.
      for (std::size_t inner = FindNoCase(rest, kSiteStart, 1); inner != std::string_view::npos;
           inner = FindNoCase(rest, kSiteStart, 1)) {
        reader.Read(rest.substr(0, inner), true);
        rest = rest.substr(inner);
      }
      reader.Read(rest, true);
      break;
    }
    // For example, "<Site>A<Site>B</Site>" gives a damaged "<Site>A" and an intact
    // "<Site>B</Site>". The next search starts past this end tag, so text between blocks is
    // ignored.
    std::string_view block = list.substr(start, end + kSiteEnd.size() - start);
    at = end + kSiteEnd.size();
    for (std::size_t inner = FindNoCase(block, kSiteStart, 1); inner != std::string_view::npos;
         inner = FindNoCase(block, kSiteStart, 1)) {
      reader.Read(block.substr(0, inner), true);
      block = block.substr(inner);
    }
    reader.Read(block, false);
  }
  loadProgress_ = 100;
  // error_ takes the document's final error, which is None after a clean parse.
  error_ = document.Error;
  return document;
}

void TVORXManager::ApplySettings(const TVORXDocument &document) {
  const auto elements = VORXSettingElements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Only settings the document carried are applied; the rest keep their current values. Both
    // arrays are indexed by setting element, as ParseDocument filled them.
    if (document.Booleans[i]) options_.SetParameter(elements[i].Option, *document.Booleans[i]);
    if (document.Integers[i]) options_.SetParameter(elements[i].Option, *document.Integers[i]);
  }
}

std::size_t TVORXManager::AddSites(const TVORXDocument &document, ISiteAdder &adder, std::ptrdiff_t insertPosition) {
  loadProgress_ = 0;
  std::size_t added = 0;
  const double step = document.Sites.empty() ? 99.0 : 100.0 / static_cast<double>(document.Sites.size());
  // Every site starts from the same global options: they are read once.
  const auto globals = CreateCapabilities(options_);
  // Reused for every site; SiteCapabilities overwrites it entirely from the globals each time.
  TSiteWalkerCapabilities capabilities;
  for (const auto &site : document.Sites) {
    SiteCapabilities(site, *globals, capabilities);
    if (adder.AddSite(false, true, insertPosition != kAppendRow, insertPosition, 0, capabilities, site.Url)) {
      ++added;
      // When inserting, the position moves on after each added site so the sites keep their
      // document order; a refused site does not move it.
      if (insertPosition != kAppendRow) ++insertPosition;
    } else if (error_ == TVORXError::None) {
      // A refused site is not counted and marks error_ repairable, unless an earlier error is
      // already held.
      error_ = TVORXError::Repairable;
    }
    loadProgress_ += step;
    Publish(loadProgress_);
  }
  loadProgress_ = 100;
  return added;
}

void TVORXManager::SiteCapabilities(const TVORXSiteRecord &site, const TSiteWalkerCapabilities &globals,
                                    TSiteWalkerCapabilities &capabilities) {
  const auto elements = VORXSiteOptionElements();
  // Starting from the globals means every option the record lacks keeps its global value.
  capabilities = globals;
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (site.Has(i)) StoreSiteOption(i, site, capabilities);
}

bool TVORXManager::TakesEverySite(const TVORXDocument &document, const ISiteAdder &adder) const {
  const auto globals = CreateCapabilities(options_);
  TSiteWalkerCapabilities capabilities;
  for (const auto &site : document.Sites) {
    SiteCapabilities(site, *globals, capabilities);
    // Capabilities are built exactly as AddSites builds them. The first refusal ends the check,
    // and an empty document counts as taken.
    if (adder.RefusalOf(capabilities, site.Url) != TAddSiteRefusal::None) return false;
  }
  return true;
}

}  // namespace skimbolt
