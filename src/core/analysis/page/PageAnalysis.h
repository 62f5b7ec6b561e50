#pragma once
// The analysis of one fetched page, a function from the page to what was
// found on it (analysis/page/PageFindings.h): the text is prepared (CDATA
// sections, optional pre-cleaning), the walker and scanner lists decide
// whether its links are read and whether its messenger links may be
// collected, then the tag scanners read the links of every tag found, in this
// order: meta refresh, link elements, the "link" and "id" elements of an XML
// document, anchors, frames, presence images and presence scripts. Each link
// comes with its kind (LinkClassifier.h); a presence scanner keeps only the
// links of presence kinds, and stops reading a tag at its first other link.
//
// The analysis asks nothing of its caller while it runs: what it reads (the
// settings, the rule lists, the site's level) is given with the page, and
// what it decides is in its findings, which the caller applies in their
// order. It runs on the caller's thread and touches no shared state but the
// rule lists, read without locking.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/page/PageFindings.h"
#include "analysis/page/TagScan.h"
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

// What the analysis reads besides the page's text.
struct TPageContext {
  std::string_view Url;  // the page's URL (prefix of the log lines)
  TPageAnalysisSettings Settings;
  const TRuleLists *Rules = nullptr;  // never null
  std::uint8_t SiteLevel = 0;         // 0 for a site the user entered
  // The walker lists' verdict carried from the previous page: it stands when
  // the lists are not asked.
  bool WalkerRulesOk = true;
  // Detail log lines are wanted: without them the analysis builds none but
  // those of failed rules and searches.
  bool LogsDetail = true;
};

// Storage that the analysis of page after page reuses (the links' list, the
// tag lists and tables, the lower-cased tag), so that a page
// like the last one allocates none of it again: one per walker, never shared
// between threads. It carries no result from one page to the next.
class TPageAnalysisRoom {
 public:
  // The storage of findings already applied comes back for the next page.
  void Recycle(TPageFindings &&findings);

 private:
  friend TPageFindings AnalysePage(std::string source, const TPageContext &page, TPageAnalysisRoom &room);

  std::vector<TFoundLink> links_;
  std::string tagBytes_;
  TTagScan tags_;
};

// Analyses `source` (the page's UTF-8 text). A rule that cannot be tried on
// the page, or a search that runs over the engine's limits, is a log line and
// the analysis goes on; any other error stops it (see TPageFindings::Failure).
TPageFindings AnalysePage(std::string source, const TPageContext &page);
// The same, with the storage of `room`.
TPageFindings AnalysePage(std::string source, const TPageContext &page, TPageAnalysisRoom &room);

// The detail log line of a rule that could not be tried on the page at `pageUrl`.
std::string RuleFailureLine(std::string_view pageUrl, const TRuleFailure &failure);

// True when the first "<?xml" (exact case) starts within the first 19 bytes.
bool IsXmlDocument(std::string_view text);

// The first meta tag whose attribute `name` has the value `value` written
// between double quotes (case ignored), or "".
std::string FindMetaTag(std::string_view name, std::string_view value, std::string_view text);

}  // namespace skimbolt
