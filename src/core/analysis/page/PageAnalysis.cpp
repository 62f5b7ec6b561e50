#include "analysis/page/PageAnalysis.h"

#include <string>

#include "analysis/page/TagScan.h"
#include "analysis/rules/RuleLists.h"
#include "analysis/rules/RuleMatching.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "platform/RegExpr.h"
#include "text/CdataSections.h"
#include "text/EntityDecoding.h"
#include "text/RegexText.h"

namespace skimbolt {
namespace {

constexpr std::int64_t kScanBudgetMs = 5000;
// A meta refresh tag must be longer than this to be read.
constexpr std::size_t kMinMetaRefreshLength = 30;

constexpr int kPresenceMinKind = 300;

// A search of the analysis that ran over the engine's limits on this page:
// logged, and the analysis goes on with its other scanners.
void LogSearchFailure(IPageAnalysisHost &host, const std::string &what, const ERegExpr &error) {
  host.LogDetail(host.PageUrl() + FormatCatalog(GetCatalogText(msg::LogSearchFailed), {what, error.ErrorCode()}));
}

void LogScanner(IPageAnalysisHost &host, int id) {
  if (host.LogsDetail()) host.LogDetail(host.PageUrl() + GetCatalogText(id));
}

void TakeTags(IPageAnalysisHost &host, const std::vector<std::string_view> &tags, std::string_view keyword,
              int minKind) {
  for (const auto tag : tags) host.TakeLinks(keyword, tag, minKind);
}

// The contents of the elements `name` of an XML document, each handed on as
// the address of a built anchor. Elements written in another case, or empty,
// are skipped.
void ScanXmlElements(IPageAnalysisHost &host, const std::string &source, const std::string &name) {
  LogScanner(host, msg::XmlTagsSearching);
  const std::string opening = "<" + name + ">";
  const std::string closing = "</" + name + ">";
  const std::string pattern = "(?i-g)(" + opening + "([\\x01-\\x3D]|[\\x3F-\\x7F])+" + closing + ")";
  TStringList found;
  try {
    found = FindAllMatches(pattern, source, kScanBudgetMs);
  } catch (const ERegExpr &error) {
    LogSearchFailure(host, FormatCatalog(GetCatalogText(msg::LogXmlElementsWord), {name}), error);
  }
  for (const auto &t : found) {
    const std::size_t a = t.find(opening);
    const std::size_t b = t.find(closing);
    // Positions from 1: the opening tag first, the closing one after some content.
    if (a != 0 || b == std::string::npos || b + 1 < name.size() + 4) continue;
    const std::string content = t.substr(opening.size(), b - opening.size());
    host.TakeLinks("href=", "<a href=\"" + content + "\">", 0);
  }
}

}  // namespace

void IPageAnalysisHost::RuleFailed(const TRuleFailure &failure) {
  const std::string &name = CurrentLanguage() == kFrench ? failure.NameFrench : failure.NameEnglish;
  LogDetail(PageUrl() + FormatCatalog(GetCatalogText(msg::LogRuleFailed), {name, failure.Pattern, failure.ErrorCode}));
}

bool IsXmlDocument(std::string_view text) {
  // The first "<?xml" must begin within the first 19 bytes, so it lies
  // within the first 23: the rest of the page is not searched.
  constexpr std::string_view kMark = "<?xml";
  constexpr std::size_t kLastStart = 18;
  const std::size_t at = text.substr(0, kLastStart + kMark.size()).find(kMark);
  return at != std::string_view::npos && at <= kLastStart;
}

std::string FindMetaTag(std::string_view name, std::string_view value, std::string_view text) {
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

void AnalysePage(IPageAnalysisHost &host) {
  const TPageAnalysisSettings settings = host.AnalysisSettings();
  const TRuleLists &rules = host.AnalysisRuleLists();
  std::string &source = host.PageSource();

  if (HasCdataOpening(source))
    source = settings.HandleCDATA ? DecodeCdataSections(source) : RemoveCdataSections(source);
  if (settings.PreClean) source = DecodeEscapes(source, false);

  if (host.SiteLevel() != 0) {
    if (settings.LinkIEMode == rfmInclusion)
      host.SetWalkerRulesOk(MatchRuleList(source, rules.WalkerInclusion, &host));
    else if (settings.LinkIEMode == rfmExclusion)
      host.SetWalkerRulesOk(!MatchRuleList(source, rules.WalkerExclusion, &host));
    else
      host.SetWalkerRulesOk(true);
  } else if (settings.LinkIEMode != rfmInclusion && settings.LinkIEMode != rfmExclusion) {
    host.SetWalkerRulesOk(true);
  }
  host.SetCollectAllowed(
      AcceptedByRules(settings.MailIEMode, source, rules.ScannerInclusion, rules.ScannerExclusion, &host));

  if (!host.WalkerRulesOk()) {
    host.AddPageRejected();
    return;
  }

  if (settings.HandleMetaRedirects) {
    LogScanner(host, msg::LogMetaRefresh);
    std::string tag;
    try {
      tag = FindMetaTag("http-equiv", "refresh", source);
    } catch (const ERegExpr &error) {
      LogSearchFailure(host, GetCatalogText(msg::LogMetaRefreshWord), error);
    }
    if (tag.size() > kMinMetaRefreshLength) host.TakeLinks("url=", tag, 0);
  }

  // One pass finds the tags of every scanner; the source does not change
  // while they run.
  const TTagScan tags = ScanTags(source);
  const bool xml = IsXmlDocument(source);

  if (settings.HandleXML) {
    LogScanner(host, msg::XmlLinksSearching);
    TakeTags(host, tags.Of(TTagKind::Link), "href=", 0);
    if (xml) {
      ScanXmlElements(host, source, "link");
      ScanXmlElements(host, source, "id");
    }
  }

  LogScanner(host, msg::LogLinksSearching);
  TakeTags(host, tags.Of(TTagKind::Anchor), "href=", 0);
  if (settings.HandleFrames && !xml) {
    LogScanner(host, msg::FramesSearching);
    TakeTags(host, tags.Of(TTagKind::Frame), "src=", 0);
  }
  if (settings.FinderIMPresence) {
    LogScanner(host, msg::LogPresenceImages);
    TakeTags(host, tags.Of(TTagKind::Image), "src=", kPresenceMinKind);
    LogScanner(host, msg::LogPresenceScripts);
    TakeTags(host, tags.Of(TTagKind::Script), "src=", kPresenceMinKind);
  }

  host.UpdateReferer();
  host.ClearFirstPage();
}

}  // namespace skimbolt
