#pragma once
// What the analysis of one fetched page needs from the walker that fetched it.
// The site walker implements this interface; every call is made on the
// walker's own thread. A rule that fails on the page reaches RuleFailed (by
// default a detail log line naming the rule) and the analysis goes on.

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/rules/RuleMatching.h"

namespace skimbolt {

class TRuleLists;

// The walker's analysis settings, taken from its option snapshot.
struct TPageAnalysisSettings {
  bool HandleCDATA = false;          // "AgentHandleCDATA": decode CDATA sections (else remove them)
  bool PreClean = true;              // "ScannerPreClean": decode escapes before scanning
  std::int32_t LinkIEMode = 0;       // "ScannerLinkIEMode": walker lists, 0 all, 1 inclusion, 2 exclusion
  std::int32_t MailIEMode = 0;       // "ScannerMailIEMode": scanner lists, same values
  bool HandleMetaRedirects = true;   // "AgentHandleMetaRedirects"
  bool HandleXML = false;            // "AgentHandleXML"
  bool HandleFrames = true;          // "AgentHandleFrames"
  bool FinderIMPresence = true;      // "FinderIMPresence"
};

class IPageAnalysisHost : public IRuleFailureSink {
 public:
  ~IPageAnalysisHost() override = default;

  // A rule that could not be tried on this page: logged, then skipped.
  void RuleFailed(const TRuleFailure &failure) override;

  // The body of the current page; the analysis replaces it with its prepared text.
  virtual std::string &PageSource() = 0;
  // URL of the current page (prefix of the analysis log lines).
  virtual const std::string &PageUrl() const = 0;
  virtual TPageAnalysisSettings AnalysisSettings() const = 0;
  // The rule lists (read without locking).
  virtual const TRuleLists &AnalysisRuleLists() const = 0;
  // Depth of the site: 0 for a site the user entered.
  virtual std::uint8_t SiteLevel() const = 0;

  // The page is accepted by the walker lists; survives from page to page.
  virtual bool WalkerRulesOk() const = 0;
  virtual void SetWalkerRulesOk(bool ok) = 0;
  // Messenger links of the current page may be collected.
  virtual void SetCollectAllowed(bool allowed) = 0;
  // A page refused by the walker lists.
  virtual void AddPageRejected() = 0;
  // No page of the site has been analysed to its end yet.
  virtual void ClearFirstPage() = 0;

  // The link intake: reads every value of `keyword` in `text` and sends it on.
  virtual void TakeLinks(std::string_view keyword, std::string_view text, int minKind) = 0;
  // A detail log line (the walker decides whether it is written).
  virtual void LogDetail(const std::string &line) = 0;
  // False when a detail line would not be written: the analysis then skips
  // building its lines.
  virtual bool LogsDetail() const { return true; }
  // The referer change that ends the analysis of a page.
  virtual void UpdateReferer() = 0;
};

}  // namespace skimbolt
