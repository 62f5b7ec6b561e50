#include "analysis/page/PageAnalysis.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "analysis/page/AttributeValueReader.h"
#include "analysis/page/TagScan.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "platform/AsciiText.h"
#include "platform/RegExpr.h"
#include "text/CdataSections.h"
#include "text/EntityDecoding.h"
#include "text/RegexText.h"

namespace skimbolt {
namespace {

constexpr std::int64_t kScanBudgetMs = 5000;
// A meta refresh tag must be longer than this to be read.
constexpr std::size_t kMinMetaRefreshLength = 30;

// The largest text on which FindMetaTag may skip its search when the
// pre-test finds no match possible. The search also fails when it runs over
// the engine's limits (its stack is spent by a tag opening followed by some
// 480 KiB without a ">"), a failure that is logged: on a text this short no
// search can fail, so skipping it changes nothing.
constexpr std::size_t kMetaPretestMaxBytes = 128 * 1024;
// The longest attribute, "=\"", value and "\"" the pre-test looks for.
constexpr std::size_t kMetaPretestMaxNeedle = 64;

// The presence scanners keep only links of the presence kinds (codes above this).
constexpr int kPresenceMinKind = 300;
// Every kind of link.
constexpr int kAnyKind = 0;
// The positions and lengths a found link can hold.
constexpr std::size_t kMaxLinkOffset = std::numeric_limits<std::uint32_t>::max();
static_assert(TAttributeValueReader::kMaxValueBytes <= std::numeric_limits<std::uint16_t>::max());
static_assert(sizeof(TFoundLink) == 16);
// Room made once per page, so that most pages grow neither: the links of a
// page and the longest lower-cased tag.
constexpr std::size_t kLinksReserved = 64;
constexpr std::size_t kTagBytesReserved = 512;
// The most room a TPageAnalysisRoom keeps for the next page: links (and tags
// of a kind), bytes of a lower-cased tag (a tag's value may be as long as
// the value reader reads), and slots of a seen-tag table (each scan clears
// the whole table it starts with: a few hundred tags' worth).
constexpr std::size_t kRoomMostLinks = 4096;
constexpr std::size_t kRoomMostTagBytes = 2 * TAttributeValueReader::kMaxValueBytes;
constexpr std::size_t kRoomMostSeenSlots = 512;

// Fills the findings of one page.
class TFindingsBuilder final : public IRuleFailureSink {
 public:
  TFindingsBuilder(TPageFindings &findings, const TPageContext &page, std::string &tagBytes)
      : findings_(findings), page_(page), lower_(tagBytes) {
    findings_.Links.reserve(kLinksReserved);
    lower_.reserve(kTagBytesReserved);
  }

  // A rule that could not be tried on this page: logged, then skipped.
  void RuleFailed(const TRuleFailure &failure) override { Line(RuleFailureLine(page_.Url, failure)); }

  // A search of the analysis that ran over the engine's limits on this page:
  // logged, and the analysis goes on with its other scanners.
  void SearchFailed(const std::string &what, const ERegExpr &error) {
    Line(std::string(page_.Url) + FormatCatalog(GetCatalogText(msg::LogSearchFailed), {what, error.ErrorCode()}));
  }

  void Scanner(int id) {
    if (page_.LogsDetail) Line(std::string(page_.Url) + GetCatalogText(id));
  }

  // Every value of `keyword` in `tag` (a view into the page's text), in order;
  // the tag is left at its first value of a kind not above `minKind`.
  void TakeTag(std::string_view keyword, std::string_view tag, int minKind, TLinkOrigin origin) {
    Take(keyword, tag, 0, findings_.Text.data(), minKind, origin);
  }
  void TakeTags(const std::vector<std::string_view> &tags, std::string_view keyword, int minKind,
                TLinkOrigin origin) {
    for (const auto tag : tags) TakeTag(keyword, tag, minKind, origin);
  }

  // The same for a tag that is not in the page's text as such: the findings
  // keep it.
  void TakeOwnTag(std::string_view keyword, std::string_view tag, int minKind, TLinkOrigin origin) {
    findings_.OwnTexts.emplace_back(tag);
    const std::string &own = findings_.OwnTexts.back();
    Take(keyword, own, static_cast<std::uint32_t>(findings_.OwnTexts.size()), own.data(), minKind, origin);
  }

 private:
  void Line(std::string text) { findings_.Lines.push_back({findings_.Links.size(), std::move(text)}); }

  void Take(std::string_view keyword, std::string_view tag, std::uint32_t holder, const char *holderStart,
            int minKind, TLinkOrigin origin) {
    if (keyword.empty() || tag.empty()) return;
    TAttributeValueReader reader(keyword, tag, lower_);
    std::string_view value;
    while (reader.Next(value)) {
      const TLinkKind kind = ClassifyLink(value);
      if (LinkKindCode(kind) <= minKind) return;
      const auto offset = static_cast<std::size_t>(value.data() - holderStart);
      if (offset > kMaxLinkOffset) throw std::length_error("page text too long for its links' positions");
      findings_.Links.push_back(
          {static_cast<std::uint32_t>(offset), holder, kind, static_cast<std::uint16_t>(value.size()), origin});
    }
  }

  TPageFindings &findings_;
  const TPageContext &page_;
  // The lower-cased tag of the value reader, its storage kept from tag to
  // tag (and from page to page in the caller's room).
  std::string &lower_;
};

// The contents of the elements `name` of an XML document, each read as the
// address of a built anchor. Elements written in another case, or empty, are
// skipped.
void ScanXmlElements(TFindingsBuilder &builder, const std::string &source, const std::string &name) {
  builder.Scanner(msg::XmlTagsSearching);
  const std::string opening = "<" + name + ">";
  const std::string closing = "</" + name + ">";
  const std::string pattern = "(?i-g)(" + opening + "([\\x01-\\x3D]|[\\x3F-\\x7F])+" + closing + ")";
  TStringList found;
  try {
    found = FindAllMatches(pattern, source, kScanBudgetMs);
  } catch (const ERegExpr &error) {
    builder.SearchFailed(FormatCatalog(GetCatalogText(msg::LogXmlElementsWord), {name}), error);
  }
  for (const auto &t : found) {
    const std::size_t a = t.find(opening);
    const std::size_t b = t.find(closing);
    // Positions from 1: the opening tag first, the closing one after some content.
    if (a != 0 || b == std::string::npos || b + 1 < name.size() + 4) continue;
    const std::string content = t.substr(opening.size(), b - opening.size());
    builder.TakeOwnTag("href=", "<a href=\"" + content + "\">", kAnyKind, TLinkOrigin::XmlElement);
  }
}

void Analyse(TFindingsBuilder &builder, TPageFindings &findings, const TPageContext &page, TTagScan &tags) {
  const TPageAnalysisSettings &settings = page.Settings;
  const TRuleLists &rules = *page.Rules;
  std::string &source = findings.Text;

  // The pre-cleaning decodes the text into another one, which then takes
  // the place of the text; the replaced text is freed at once: two dozen
  // walkers each keeping a spare page text between pages cost more than a
  // megabyte at the walk's peak, for one allocation per page saved.
  const auto preClean = [&source](std::string_view text) {
    std::string decoded;
    DecodeEscapesInto(text, false, decoded);
    source.swap(decoded);
  };
  if (!HasCdataOpening(source)) {
    if (settings.PreClean) preClean(source);
  } else if (settings.HandleCDATA) {
    source = DecodeCdataSections(source);
    if (settings.PreClean) preClean(source);
  } else if (settings.PreClean) {
    // The decoding reads the text once into another one: the removal leaves
    // it wherever that moves the fewest bytes. Should the decoding fail, the
    // text is left as the removal made it, at its start.
    const std::string_view removed = RemoveCdataSectionsWithin(source);
    try {
      preClean(removed);
    } catch (...) {
      const std::size_t size = removed.size();
      if (removed.data() != source.data()) std::memmove(source.data(), removed.data(), size);
      source.resize(size);
      throw;
    }
  } else {
    RemoveCdataSectionsInPlace(source);
  }

  if (page.SiteLevel != 0) {
    if (settings.LinkIEMode == rfmInclusion)
      findings.WalkerRulesOk = MatchRuleList(source, rules.WalkerInclusion, &builder);
    else if (settings.LinkIEMode == rfmExclusion)
      findings.WalkerRulesOk = !MatchRuleList(source, rules.WalkerExclusion, &builder);
    else
      findings.WalkerRulesOk = true;
  } else if (settings.LinkIEMode != rfmInclusion && settings.LinkIEMode != rfmExclusion) {
    findings.WalkerRulesOk = true;
  }
  findings.CollectAllowed =
      AcceptedByRules(settings.MailIEMode, source, rules.ScannerInclusion, rules.ScannerExclusion, &builder);

  if (!findings.WalkerRulesOk.value_or(page.WalkerRulesOk)) {
    findings.Rejected = true;
    return;
  }

  if (settings.HandleMetaRedirects) {
    builder.Scanner(msg::LogMetaRefresh);
    std::string tag;
    try {
      tag = FindMetaTag("http-equiv", "refresh", source);
    } catch (const ERegExpr &error) {
      builder.SearchFailed(GetCatalogText(msg::LogMetaRefreshWord), error);
    }
    if (tag.size() > kMinMetaRefreshLength)
      builder.TakeOwnTag("url=", tag, kAnyKind, TLinkOrigin::MetaRefresh);
  }

  // One pass finds the tags of every scanner; the source does not change
  // while they run.
  ScanTags(source, tags);
  const bool xml = IsXmlDocument(source);

  if (settings.HandleXML) {
    builder.Scanner(msg::XmlLinksSearching);
    builder.TakeTags(tags.Of(TTagKind::Link), "href=", kAnyKind, TLinkOrigin::LinkElement);
    if (xml) {
      ScanXmlElements(builder, source, "link");
      ScanXmlElements(builder, source, "id");
    }
  }

  builder.Scanner(msg::LogLinksSearching);
  builder.TakeTags(tags.Of(TTagKind::Anchor), "href=", kAnyKind, TLinkOrigin::Anchor);
  if (settings.HandleFrames && !xml) {
    builder.Scanner(msg::FramesSearching);
    builder.TakeTags(tags.Of(TTagKind::Frame), "src=", kAnyKind, TLinkOrigin::Frame);
  }
  if (settings.FinderIMPresence) {
    builder.Scanner(msg::LogPresenceImages);
    builder.TakeTags(tags.Of(TTagKind::Image), "src=", kPresenceMinKind, TLinkOrigin::PresenceImage);
    builder.Scanner(msg::LogPresenceScripts);
    builder.TakeTags(tags.Of(TTagKind::Script), "src=", kPresenceMinKind, TLinkOrigin::PresenceScript);
  }
  findings.Completed = true;
}

}  // namespace

std::string RuleFailureLine(std::string_view pageUrl, const TRuleFailure &failure) {
  const std::string &name = CurrentLanguage() == kFrench ? failure.NameFrench : failure.NameEnglish;
  return std::string(pageUrl) +
         FormatCatalog(GetCatalogText(msg::LogRuleFailed), {name, failure.Pattern, failure.ErrorCode});
}

bool IsXmlDocument(std::string_view text) {
  // The first "<?xml" must begin within the first 19 bytes, so it lies
  // within the first 23: the rest of the page is not searched.
  constexpr std::string_view kMark = "<?xml";
  constexpr std::size_t kLastStart = 18;
  const std::size_t at = text.substr(0, kLastStart + kMark.size()).find(kMark);
  return at != std::string_view::npos && at <= kLastStart;
}

namespace {

// Bytes of an attribute name or value that stand for themselves in the
// pattern of FindMetaTag: no character of the pattern language among them.
bool IsPlainWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// False only when no tag of FindMetaTag's pattern can be in `text`: every
// match holds the name, "=\"", the value and "\"" written in some case, so a
// text without them holds no match. The search ignores ASCII case only, which
// equals the engine's caseless matching for every letter but 'k' and 's': in
// UTF-8 text the engine also takes the Kelvin sign for one and the long s
// for the other. The part searched for therefore stops before the first of
// them. Names or values with other bytes than letters, digits, '-' and '_'
// are not tested (the engine would read them as pattern), nor texts above
// kMetaPretestMaxBytes.
bool MayHoldMetaTag(std::string_view name, std::string_view value, std::string_view text) {
  if (text.size() > kMetaPretestMaxBytes) return true;
  for (const std::string_view word : {name, value})
    for (const char c : word)
      if (!IsPlainWordByte(c)) return true;
  // The needle in a buffer of its own (no allocation per page); longer
  // words are not tested.
  char buffer[kMetaPretestMaxNeedle];
  const std::size_t size = name.size() + value.size() + 3;
  if (size > sizeof buffer) return true;
  char *at = std::copy(name.begin(), name.end(), buffer);
  *at++ = '=';
  *at++ = '"';
  at = std::copy(value.begin(), value.end(), at);
  *at = '"';
  std::string_view needle(buffer, size);
  needle = needle.substr(0, needle.find_first_of("kKsS"));
  return FindNoCaseAscii(text, needle) != std::string_view::npos;
}

}  // namespace

std::string FindMetaTag(std::string_view name, std::string_view value, std::string_view text) {
  if (!MayHoldMetaTag(name, value, text)) return std::string();
  const std::string pattern = "(?i-g)(<meta\\s([\\x01-\\x3D]|[\\x3F-\\x7F])*?" + std::string(name) + "=\"" +
                              std::string(value) + "\"([\\x01-\\x3D]|[\\x3F-\\x7F])*?>)";
  // Only the first match is wanted: its whole text is the first item that a
  // full collection would yield.
  TRegExpr re;
  re.SetModifier('g', false);
  re.SetExpression(pattern);
  if (!re.Exec(text)) return std::string();
  return re.Match(0);
}

TPageFindings AnalysePage(std::string source, const TPageContext &page) {
  TPageAnalysisRoom room;
  return AnalysePage(std::move(source), page, room);
}

TPageFindings AnalysePage(std::string source, const TPageContext &page, TPageAnalysisRoom &room) {
  TPageFindings findings;
  findings.Text = std::move(source);
  findings.Links = std::move(room.links_);
  findings.Links.clear();
  TFindingsBuilder builder(findings, page, room.tagBytes_);
  try {
    Analyse(builder, findings, page, room.tags_);
  } catch (...) {
    findings.Failure = std::current_exception();
  }
  return findings;
}

void TPageAnalysisRoom::Recycle(TPageFindings &&findings) {
  // What a page far larger than most made room for is given back, not kept.
  const auto keep = [](auto &storage, std::size_t most) {
    if (storage.capacity() > most) std::remove_reference_t<decltype(storage)>().swap(storage);
  };
  links_ = std::move(findings.Links);
  keep(links_, kRoomMostLinks);
  keep(tagBytes_, kRoomMostTagBytes);
  for (auto &tags : tags_.Tags) keep(tags, kRoomMostLinks);
  for (auto &seen : tags_.SeenRoom) keep(seen, kRoomMostSeenSlots);
}

}  // namespace skimbolt
