#pragma once
// The settings of a walker's HTTP client, taken from the walker's working copy
// of its site's options and its proxy options: the part of setting up the agent
// that does not depend on the walker itself. The walker adds its redirect and
// cookie handlers and creates the client.

#include <cstdint>

#include "crawl/PausePolicy.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/SiteWalkerProxyOptions.h"
#include "platform/HttpClient.h"
#include "platform/RandomSource.h"

namespace skimbolt {

class TOptions;

// - TLS only for an https site with "AgentHandleSSL" on (decided per site, from
//   the start URL, not per page);
// - decoding of compressed bodies, cookies, redirections and their maximum,
//   parameter encoding and both time-outs from the options;
// - the proxy when `proxy` is given and says to use one;
// - identity: in furtive mode a made-up agent string and referer (drawn from
//   `random`), otherwise the honest agent string and no referer.
THttpClientSettings MakeAgentSettings(const TSiteWalkerCapabilities &capabilities,
                                      const TSiteWalkerProxyOptions *proxy, bool siteIsHttps,
                                      IRandomSource &random);

// The limits of every request, whatever the server sends: the scanner's size
// limit ("ScannerMaxSize" KiB when "ScannerLimitSize" is on) applied while the
// body is read, and from `options` (when given) the whole-request time
// ("AgentMaxRequestTime", s), the header block ("AgentMaxHeaderSize", KiB) and
// the cookies of a site ("AgentMaxCookies"), and whether secured sites must
// show a certificate the system trusts ("AgentVerifyCertificates", off by
// default). Values out of range are brought back to the nearest accepted one.
void ApplyAgentLimits(THttpClientSettings &settings, const TSiteWalkerCapabilities &capabilities,
                      const TOptions *options);

// The pause inputs from the options and the walker's response-time figures.
TPauseInputs MakePauseInputs(const TSiteWalkerCapabilities &capabilities, std::int32_t minResponseTime,
                             std::int32_t avgResponseTime, std::int32_t responseSamples);

}  // namespace skimbolt
