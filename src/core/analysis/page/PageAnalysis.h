#pragma once
// The analysis of one fetched page: the text is prepared (CDATA sections,
// optional pre-cleaning), the walker and scanner lists decide whether its links
// are read and whether its messenger links may be collected, then the tag
// scanners hand every tag found to the walker's link intake, in this order:
// meta refresh, link elements, the "link" and "id" elements of an XML
// document, anchors, frames, presence images and presence scripts.

#include <string>
#include <string_view>

#include "analysis/page/PageAnalysisHost.h"

namespace skimbolt {

// Runs the whole analysis of the host's current page. Throws ERegExpr when a
// rule of the walker or scanner lists does not compile.
void AnalysePage(IPageAnalysisHost &host);

// True when the first "<?xml" (exact case) starts within the first 19 bytes.
bool IsXmlDocument(std::string_view text);

// The first meta tag whose attribute `name` has the value `value` written
// between double quotes (case ignored), or "".
std::string FindMetaTag(std::string_view name, std::string_view value, std::string_view text);

}  // namespace skimbolt
