// The decoding of one page to UTF-8, its analysis with the default rules and
// walking options, then the collection of its identifiers, as a walker does
// them. The first byte switches the options that change the passes (CDATA
// decoding, XML, frames, pre-cleaning), picks the Content-Type the page
// came with (none declared, UTF-8, a multi-byte code page, UTF-16) and,
// with its bit 6, bounds the decoded text to the page's length in bytes:
// the cut text must be well-formed UTF-8 within the bound and begin the
// whole text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/im/ImCollectionHost.h"
#include "analysis/im/ImCollector.h"
#include "analysis/im/ImResults.h"
#include "analysis/im/LinkClassifier.h"
#include "analysis/page/PageAnalysis.h"
#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "crawl/ScanSettings.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/TURI.h"
#include "platform/RegExpr.h"
#include "platform/TextEncoding.h"
#include "text/PageEncoding.h"

using namespace skimbolt;

namespace {

constexpr const char *kPageUrl = "http://fuzz.test/dir/page.html";

class TFuzzHost final : public IImCollectionHost, private IRuleFailureSink {
 public:
  TFuzzHost(const TRuleLists &rules, const TSiteWalkerCapabilities &caps)
      : rules_(rules), caps_(caps), collector_(*this), base_(kPageUrl) {}

  void Run(std::string body, std::string_view contentType, bool bounded) {
    if (bounded) {
      const std::size_t bound = body.size();
      const std::string whole = DecodePage(body, contentType).Text;
      TPageText page = DecodePage(std::move(body), contentType, bound);
      if (page.Text.size() > bound || page.Cut != (whole.size() > bound) ||
          Utf8ValidLength(page.Text) != page.Text.size() || whole.compare(0, page.Text.size(), page.Text) != 0)
        __builtin_trap();
      source_ = std::move(page.Text);
    } else {
      source_ = DecodePage(std::move(body), contentType).Text;
    }
    TPageContext page;
    page.Url = url_;
    page.Settings = MakePageAnalysisSettings(caps_);
    page.Rules = &rules_;
    page.WalkerRulesOk = walkerRulesOk_;
    TPageFindings findings = AnalysePage(std::move(source_), page);
    try {
      Apply(findings);
      if (findings.Failure) std::rethrow_exception(findings.Failure);
    } catch (const ERegExpr &) {
      // Logged for the page by the walker, which goes on.
    }
    try {
      collector_.CollectPendingIms();
    } catch (const ERegExpr &) {
    }
  }

  // What the walker does with the findings: every value it reads stays
  // inside the page's texts, page links are resolved, messenger links queued.
  void Apply(const TPageFindings &findings) {
    if (findings.WalkerRulesOk) walkerRulesOk_ = *findings.WalkerRulesOk;
    if (findings.CollectAllowed) collectAllowed_ = *findings.CollectAllowed;
    for (const TFoundLink &link : findings.Links) {
      const std::string_view value = findings.ValueOf(link);
      if (link.Kind == kLinkPage || link.Kind == kLinkSecurePage) {
        const TURI resolved =
            TURI::CreateResolved(value, true, base_, rules_.RedirectFinder.RE, rules_.RedirectCleaner.RE);
        (void)resolved.GetFullURL();
        continue;
      }
      const std::optional<TImNetwork> network = NetworkOfLinkKind(link.Kind);
      if (network && collectAllowed_) collector_.QueueImLink(value, *network);
    }
  }

  void RuleFailed(const TRuleFailure &) override {}

  bool ImStopRequested() const override { return false; }
  TImCollectionSettings ImSettings() const override { return MakeImCollectionSettings(caps_); }
  const TManagedRegEx &ImInclusionList() const override { return rules_.IMInclusion; }
  const TManagedRegEx &ImExclusionList() const override { return rules_.IMExclusion; }
  IRuleFailureSink &ImRuleFailures() override { return *this; }
  std::string ImCurrentUrl() const override { return url_; }
  void ImAddItemsFound(std::int32_t) override {}
  void ImAddItemsRejected(std::int32_t) override {}
  void ImLogDetail(const std::string &) override {}
  bool ImRecordOnMainThread(const std::string &identifier, const std::string &pageUrl, TImNetwork network) override {
    return results_.RecordIm(identifier, pageUrl, network);
  }

 private:
  const TRuleLists &rules_;
  const TSiteWalkerCapabilities &caps_;
  TImCollector collector_;
  TImResults results_;
  std::string url_ = kPageUrl;
  TURI base_;
  std::string source_;
  bool walkerRulesOk_ = true;
  bool collectAllowed_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static TRuleLists *rules = [] {
    auto *lists = new TRuleLists;
    BuildDefaultRuleLists(*lists);
    return lists;
  }();
  if (size == 0) return 0;
  TSiteWalkerCapabilities caps;
  caps.AgentHandleCDATA = data[0] & 1;
  caps.AgentHandleXML = data[0] & 2;
  caps.AgentHandleFrames = data[0] & 4;
  caps.ScannerPreClean = data[0] & 8;
  static constexpr std::string_view kContentTypes[] = {"text/html", "text/html; charset=utf-8",
                                                       "text/html; charset=shift_jis", "text/html; charset=utf-16le"};
  TFuzzHost host(*rules, caps);
  host.Run(std::string(reinterpret_cast<const char *>(data) + 1, size - 1), kContentTypes[(data[0] >> 4) & 3],
           data[0] & 0x40);
  return 0;
}
