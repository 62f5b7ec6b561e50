// Walks of hostile loopback sites by skimbolt-cli: each walk must end by
// itself within the runner's time limit, stay under 400 MB of peak memory,
// keep the identifiers of the site's good pages, and name in its log the
// limit or the failure that stopped the bad page.
#include <gtest/gtest.h>
#include <signal.h>
#include <zlib.h>

#include <atomic>
#include <thread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostileCli.h"
#include "HostileServer.h"
#include "TestFiles.h"
#include "config/Options.h"
#include "analysis/rules/RuleLists.h"

namespace skimbolt::hostile {
namespace {

using namespace std::chrono_literals;
using loopback::LoopbackRequest;
using loopback::LoopbackStream;
using loopback::Millis;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set from clang's feature test, so the check below also covers builds that do not define
// __SANITIZE_ADDRESS__.
#define SKIMBOLT_HOSTILE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SKIMBOLT_HOSTILE_ASAN)
// AddressSanitizer's shadow memory and quarantine come on top of the walk's own.
constexpr long kPeakRssLimitKb = 3 * 400 * 1024;
#else
// 400 MiB in kilobytes: 409600.
constexpr long kPeakRssLimitKb = 400 * 1024;
#endif
// Passed to the child runner as the kill limit; a walk that reaches it shows as TimedOut.
constexpr auto kWalkLimit = std::chrono::seconds(150);

// The good page of every hostile site, and the identifier it carries.
constexpr const char *kGoodPage = "<p>good</p><a href=\"skype:good.person?call\">call</a>";
// Found in the results of every sound walk, from the good page's skype link.
constexpr const char *kGoodIdentifier = "good.person";

// A 200 head of type text/html. Each line of extra must end with CRLF, and the last CRLF closes
// the block.
std::string HeadOf(std::string_view extra) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + std::string(extra) + "\r\n";
}

// `size` bytes of NUL compressed as gzip (windowBits 31) or zlib deflate (15).
std::string CompressedZeros(std::size_t size, int windowBits) {
  // Feeds the same 1 MiB of zeros over and over, so size is rounded up to whole MiB. For 256 MiB,
  // the 256th feed (done at 255 MiB) carries Z_FINISH. The inner loop drains output until deflate
  // leaves room in the buffer.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  for (std::size_t done = 0; done < size; done += zeros.size()) {
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    const int flush = done + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef *>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

class HostileWalk : public ::testing::Test {
 protected:
  // A site whose root links to the bad page first, then to the good one.
  void MakeSite(THostileServer &site, const std::string &badPath) {
    // The bad link comes first, so the walk meets the hostile page before the good one.
    site.Html("/", "<a href=\"" + badPath + "\">bad</a> <a href=\"/good.html\">good</a>");
    site.Html("/good.html", kGoodPage);
  }

  THostileRun Walk(const std::vector<std::string> &urls, const std::vector<std::string> &settings = {}) {
    // Results go to standard output and the log is on, in English. The caller's settings come
    // after the fixed ones, and the start URLs come last.
    std::vector<std::string> arguments = {"--config", folder_, "--lang", "en", "--log", "--ims", "-",
                                          "--set", "AgentSpeedFactor=0", "--set", "AgentAdaptativeUse=false"};
    for (const std::string &setting : settings) {
      arguments.push_back("--set");
      arguments.push_back(setting);
    }
    arguments.insert(arguments.end(), urls.begin(), urls.end());
    return RunWalk(arguments, kWalkLimit);
  }

  // The walk ended by itself, within the memory bound, and kept the good page.
  static void ExpectSoundEnd(const THostileRun &run, const std::string &cause) {
    // The figure goes to the test report (--gtest_output=xml).
    RecordProperty("PeakRssKb", static_cast<int>(run.PeakRssKb));
    EXPECT_FALSE(run.TimedOut) << "the walk did not end";
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_LT(run.PeakRssKb, kPeakRssLimitKb);
    // Both the identifier and the cause are sought in the standard output.
    EXPECT_NE(run.Out.find(kGoodIdentifier), std::string::npos) << "good page lost\n" << Tail(run.Out);
    EXPECT_NE(run.Out.find(cause), std::string::npos) << "log does not name: " << cause << "\n" << Tail(run.Out);
  }

  static std::string Tail(const std::string &text) {
    // Only the last 4000 characters go into a failure message.
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
  }

  testing::ScratchFolder scratch_;
  // Declared after scratch_, so Path is read from a folder that is already constructed.
  const std::string folder_ = scratch_.Path();
};

// ---- Bodies without end ------------------------------------------------------

bool EndlessChunked(const LoopbackRequest &request, LoopbackStream &stream) {
  if (!stream.WriteAll(HeadOf("Transfer-Encoding: chunked\r\n"))) return false;
  if (request.method == "HEAD") return true;
  // One 64 KiB chunk: the hex size line, then 65536 bytes.
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
  // Writes until a write fails or stalls for 5 s; returning false then closes the connection.
  while (stream.WriteAll(chunk, Millis(5000))) {
  }
  return false;
}

TEST_F(HostileWalk, EndlessChunkedBodyStopsAtTheScannerLimitOrAtTheCeiling) {
  struct Case {
    std::vector<std::string> settings;
    std::string cause;
  };
  // With the scanner's limit on, that limit stops the page; with it off, the program's ceiling
  // must.
  const Case cases[] = {
      {{}, "The page exceeds the scanner's size limit."},
      {{"ScannerLimitSize=false"}, "The answer exceeds the size ceiling of the program."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cause);
    THostileServer site;
    MakeSite(site, "/endless");
    site.On("/endless", EndlessChunked);
    ExpectSoundEnd(Walk({site.Url("/")}, c.settings), c.cause);
  }
}

TEST_F(HostileWalk, CompressionBombsStopAtTheCeilingAfterDecoding) {
  struct Case {
    std::string encoding;
    int windowBits;
  };
  for (const Case &c : {Case{"gzip", 31}, Case{"deflate", 15}}) {
    SCOPED_TRACE(c.encoding);
    // 256 MiB once decoded, about 250 KB as sent.
    const std::string bomb = CompressedZeros(std::size_t{256} << 20, c.windowBits);
    THostileServer site;
    MakeSite(site, "/bomb");
    // The head states the compressed length, so only decoding reaches the ceiling.
    site.On("/bomb", [&bomb, &c](const LoopbackRequest &request, LoopbackStream &stream) {
      const std::string head = HeadOf("Content-Encoding: " + c.encoding + "\r\nContent-Length: " +
                                      std::to_string(bomb.size()) + "\r\n");
      if (request.method == "HEAD") return stream.WriteAll(head);
      return stream.WriteAll(head) && stream.WriteAll(bomb);
    });
    // The scanner limit is off, so only the ceiling after decoding can stop the body.
    ExpectSoundEnd(Walk({site.Url("/")}, {"ScannerLimitSize=false"}),
                   "The answer exceeds the size ceiling of the program.");
  }
}

TEST_F(HostileWalk, TrickledBodyStopsAtTheWholeRequestTimeLimit) {
  THostileServer site;
  MakeSite(site, "/slow");
  // Captures site to use its Sleep; the loop ends when a write or Sleep fails.
  site.On("/slow", [&site](const LoopbackRequest &request, LoopbackStream &stream) {
    if (!stream.WriteAll(HeadOf("Content-Length: 100000\r\n"))) return false;
    if (request.method == "HEAD") return true;
    // One byte every two seconds: never silent for the read time-out.
    while (stream.WriteAll("a") && site.Sleep(Millis(2000))) {
    }
    return false;
  });
  // Three seconds is far below the roughly 200000 s that 100000 bytes at one per two seconds would
  // take.
  ExpectSoundEnd(Walk({site.Url("/")}, {"AgentMaxRequestTime=3"}), "The request exceeded its overall time limit.");
}

// ---- Headers --------------------------------------------------------------------

TEST_F(HostileWalk, HeaderBlockCutOrEndlessIsNamedInTheLog) {
  struct Case {
    std::string name;
    TPageHandler handler;
    std::string cause;
  };
  const Case cases[] = {
      {"cut", [](const LoopbackRequest &, LoopbackStream &stream) {
         // The block stops mid-line, and returning false closes the connection.
         stream.WriteAll("HTTP/1.1 200 OK\r\nContent-Type: text/ht");
         return false;
       },
       "Connection closed in the middle of the headers."},
      {"flood", [](const LoopbackRequest &, LoopbackStream &stream) {
         if (!stream.WriteAll("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n")) return false;
         // 2000 lines of 1010 bytes each, about 2 MB of headers.
         const std::string line = "X-Junk: " + std::string(1000, 'j') + "\r\n";
         for (int i = 0; i < 2000; ++i)
           if (!stream.WriteAll(line, Millis(5000))) return false;
         stream.WriteAll("\r\n");
         return false;
       },
       "The header block exceeds its size limit."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    THostileServer site;
    MakeSite(site, "/bad");
    site.On("/bad", c.handler);
    ExpectSoundEnd(Walk({site.Url("/")}), c.cause);
  }
}

// ---- Redirections -----------------------------------------------------------

TEST_F(HostileWalk, EndlessRedirectionChainInsideTheSiteEndsAtItsLimits) {
  struct Case {
    std::vector<std::string> settings;
    std::string cause;
  };
  const Case cases[] = {
      {{}, "the page limit of the site (20) is reached"},
      {{"AgentMaxRedirects=3"}, "the redirection limit of a page (3) is reached"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cause);
    THostileServer site;
    // The good link comes first here, then the start of the chain.
    site.Html("/", "<a href=\"/good.html\">good</a> <a href=\"/r/0\">loop</a>");
    site.Html("/good.html", kGoodPage);
    // 200 hops, each /r/i redirecting to /r/i+1; /r/200 has no handler.
    for (int i = 0; i < 200; ++i) {
      const std::string next = "/r/" + std::to_string(i + 1);
      site.On("/r/" + std::to_string(i), [next](const LoopbackRequest &, LoopbackStream &stream) {
        return stream.WriteAll("HTTP/1.1 302 Found\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n");
      });
    }
    const THostileRun run = Walk({site.Url("/")}, c.settings);
    ExpectSoundEnd(run, c.cause);
    // Whichever limit ends the chain, the GETs on all paths together stay at 21 or fewer.
    EXPECT_LE(site.Gets(), 21);
  }
}

// Every host sends the walker on to the next one: each redirection makes a
// new site of the same level, so the site limits never end the chain; the
// redirections it carries from site to site do.
TEST_F(HostileWalk, RedirectionChainAcrossTwoHundredHostsEndsAtTheRedirectionLimit) {
  constexpr int kHosts = 200;
  struct Case {
    std::vector<std::string> settings;
    int limit;  // "AgentMaxRedirects"
  };
  const Case cases[] = {{{}, 20}, {{"AgentMaxRedirects=5"}, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.limit);
    std::vector<std::unique_ptr<THostileServer>> hosts;
    for (int i = 0; i < kHosts; ++i)
      hosts.push_back(std::make_unique<THostileServer>("127.0.2." + std::to_string(1 + i)));
    // One counter per host, starting at zero.
    auto requests = std::make_unique<std::atomic<int>[]>(kHosts);
    MakeSite(*hosts[0], "/away");
    for (int i = 0; i < kHosts; ++i) {
      // Each host's /away points to the next host's /away; the last host points back to the first
      // host's root.
      const std::string next = i + 1 < kHosts ? hosts[i + 1]->Url("/away") : hosts[0]->Url("/");
      // Only that host's counter is captured, so each handler counts its own host.
      hosts[i]->On("/away", [next, counter = &requests[i]](const LoopbackRequest &, LoopbackStream &stream) {
        ++*counter;
        return stream.WriteAll("HTTP/1.1 301 Moved\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n");
      });
    }
    const THostileRun run = Walk({hosts[0]->Url("/")}, c.settings);
    ExpectSoundEnd(run, "the redirection limit of a page (" + std::to_string(c.limit) + ") is reached");
    // The start site and one host per redirection allowed, no more.
    int reached = 0;
    for (int i = 0; i < kHosts; ++i) reached += requests[i] > 0 ? 1 : 0;
    // With the default 20, hosts 0 to 20 get a request, 21 in all; with 5, hosts 0 to 5, six in
    // all.
    EXPECT_EQ(reached, c.limit + 1);
  }
}

// The ordinary case beside it: a listed site that moved to another host is
// walked there even when no further site is allowed.
TEST_F(HostileWalk, ListedSiteThatMovedIsWalkedWithNoFurtherSiteAllowed) {
  THostileServer moved("127.0.0.60");
  THostileServer home("127.0.0.61");
  moved.On("/", [url = home.Url("/")](const LoopbackRequest &, LoopbackStream &stream) {
    return stream.WriteAll("HTTP/1.1 301 Moved\r\nLocation: " + url + "\r\nContent-Length: 0\r\n\r\n");
  });
  home.Html("/", kGoodPage);
  // No further site and depth 0, yet the moved listed site must still be followed.
  const THostileRun run = Walk({moved.Url("/")}, {"WalkerDefaultMaxSite=0", "WalkerDefaultDepthSite=0"});
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find(kGoodIdentifier), std::string::npos) << Tail(run.Out);
  // Exactly one GET reaches the new host.
  EXPECT_EQ(home.Gets(), 1);
}

// ---- Regular expressions ----------------------------------------------------

TEST_F(HostileWalk, HugeMetaTagFailsItsSearchOnlyAndThePageGoesOn) {
  THostileServer site;
  site.Html("/", "<a href=\"/meta.html\">meta</a> <a href=\"/good.html\">good</a>");
  site.Html("/good.html", kGoodPage);
  // 160 KiB of attribute text sits between the meta name and its refresh attributes.
  site.Html("/meta.html", "<meta name=\"x\" " + std::string(160 * 1024, 'a') +
                              " http-equiv=\"refresh\" content=\"0; url=/r.html\">"
                              "<a href=\"skype:meta.person?call\">m</a>");
  const THostileRun run = Walk({site.Url("/")});
  ExpectSoundEnd(run, "the search for the meta refresh tag stopped on a regular-expression error");
  // The link after the tag is still read.
  EXPECT_NE(run.Out.find("meta.person"), std::string::npos) << "the rest of the page was lost";
}

TEST_F(HostileWalk, InvalidRuleInTheSettingsIsRefusedAtLoadWithItsName) {
  {
    // Loads from folder_, adds an enabled user rule with an unbalanced expression to the
    // blacklist, and saves it there before the walk reads the same folder.
    TRuleLists lists;
    TOptions options;
    TOptionsSource source;
    source.HiveFolder = folder_;
    source.Lists = &lists;
    options.Load(source);
    TRuleRow rule;
    rule.RE = "((";
    rule.NAE = "Broken rule";
    rule.NAF = "Règle cassée";
    rule.AT = "U";
    rule.EN = "1";
    lists.BlackList.AddRow(rule);
    options.SaveOptions(true);
  }
  THostileServer site;
  MakeSite(site, "/bad");
  site.Html("/bad", "<p>nothing</p>");
  const THostileRun run = Walk({site.Url("/")});
  // The good identifier stands in for the cause; the refusal is checked on standard error below.
  ExpectSoundEnd(run, "good.person");
  EXPECT_NE(run.Err.find("Rule \"Broken rule\" of the list BlackList is refused and disabled"), std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("(("), std::string::npos) << run.Err;
}

// ---- Page analysis ------------------------------------------------------------

TEST_F(HostileWalk, EightHundredThousandCdataSectionsAreHandledInLinearTime) {
  std::string page;
  // Each section is 13 characters, so 10.4 MB in all; the reserve leaves room.
  page.reserve(800000 * 14 + 100);
  for (int i = 0; i < 800000; ++i) page += "<![CDATA[x]]>";
  page += "<a href=\"skype:cdata.person?call\">c</a>";
  THostileServer site;
  MakeSite(site, "/cdata.html");
  site.Html("/cdata.html", page);
  const THostileRun run = Walk({site.Url("/")}, {"AgentHandleCDATA=true", "ScannerMaxSize=16384"});
  ExpectSoundEnd(run, "cdata.person");
}

TEST_F(HostileWalk, TagsHoldingNulOrAccentedBytesAreRead) {
  THostileServer site;
  // The accented bytes are sent as UTF-8, and the good page is registered under their
  // percent-encoded path. The NUL is appended as a char so it survives, where inside the literal
  // it would end the C string.
  site.Html("/", std::string("<meta charset=\"utf-8\"><a href=\"/caf\xC3\xA9.html\">caf\xC3\xA9</a> <a data=\"") + '\0' +
                     "\" href=\"/nul.html\">n</a>");
  site.Html("/caf%C3%A9.html", kGoodPage);
  site.Html("/nul.html", "<a href=\"skype:nul.person?call\">n</a>");
  const THostileRun run = Walk({site.Url("/")});
  ExpectSoundEnd(run, "nul.person");
}

TEST_F(HostileWalk, UpperCaseSchemeIsTheSameScheme) {
  THostileServer site;
  site.Html("/", kGoodPage);
  const std::string url = site.Url("/");
  // Replaces the leading "http" with "HTTP".
  const THostileRun run = Walk({"HTTP" + url.substr(4)});
  ExpectSoundEnd(run, kGoodIdentifier);
}

// ---- Cookies ------------------------------------------------------------------

TEST_F(HostileWalk, TwoThousandNewCookiesPerPageStopAtTheCookieLimit) {
  THostileServer site;
  std::string root = "<a href=\"/good.html\">good</a>";
  // 18 cookie pages of 2000 Set-Cookie lines each, 36000 new cookies against the 300 allowed for a
  // site.
  for (int page = 0; page < 18; ++page) root += " <a href=\"/c" + std::to_string(page) + "\">c</a>";
  site.Html("/", root);
  site.Html("/good.html", kGoodPage);
  for (int page = 0; page < 18; ++page) {
    site.On("/c" + std::to_string(page), [page](const LoopbackRequest &request, LoopbackStream &stream) {
      std::string cookies;
      for (int i = 0; i < 2000; ++i)
        cookies += "Set-Cookie: p" + std::to_string(page) + "n" + std::to_string(i) + "=v; Path=/\r\n";
      return THostileServer::SendPage(request, stream, "<p>cookies</p>", cookies);
    });
  }
  ExpectSoundEnd(Walk({site.Url("/")}), "new cookie(s) refused: the cookie limit (300 for a site, 100000 in all)");
}

// ---- Many addresses at once ---------------------------------------------------

TEST_F(HostileWalk, TenThousandAddressesOnTwentyHostsTellWhatWasLeftOut) {
  std::vector<std::unique_ptr<THostileServer>> hosts;
  std::vector<std::string> urls;
  // 20 hosts on their own loopback addresses, each serving only /p0.html.
  for (int i = 0; i < 20; ++i) {
    hosts.push_back(std::make_unique<THostileServer>("127.0.0." + std::to_string(60 + i)));
    hosts.back()->Html("/p0.html", kGoodPage);
  }
  // 500 pages per host, added page by page across the hosts: 10000 addresses, all the p0 ones
  // first.
  for (int page = 0; page < 500; ++page)
    for (const auto &host : hosts) urls.push_back(host->Url("/p" + std::to_string(page) + ".html"));
  const THostileRun run = Walk(urls);
  ExpectSoundEnd(run, kGoodIdentifier);
  // 10000 minus one start address for each of the 20 hosts gives 9980. The first one left out is
  // host 0's /p1.html, since all the p0 addresses come before it.
  EXPECT_NE(run.Err.find("9980 address(es) not added: their site is already in the session, which walks one start "
                         "address per site (the first of them: " +
                         hosts[0]->Url("/p1.html") + ")."),
            std::string::npos)
      << run.Err;
  // Each host is asked only for its start address.
  for (const auto &host : hosts) EXPECT_EQ(host->Gets(), 1);
}

// ---- Results that cannot be written -------------------------------------------

TEST_F(HostileWalk, ResultsOnAFullDiskAreToldAndTheExitIsNotZero) {
  THostileServer site;
  site.Html("/", kGoodPage);
  struct Case {
    std::vector<std::string> arguments;
    std::string stdoutPath;
    std::string message;
  };
  // Writing to /dev/full fails with no space left. The first two cases name it as a result file,
  // and the third sends the standard output there.
  const Case cases[] = {
      {{"--ims", "/dev/full"}, "", "skimbolt-cli: cannot write \"/dev/full\": No space left on device"},
      {{"--sites", "/dev/full"}, "", "skimbolt-cli: cannot write \"/dev/full\": No space left on device"},
      {{"--ims", "-"}, "/dev/full", "skimbolt-cli: cannot write the standard output: No space left on device"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message + " " + c.arguments[0]);
    std::vector<std::string> arguments = {"--config", folder_, "--lang", "en", "--set", "AgentSpeedFactor=0"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(site.Url("/"));
    TRunOptions options;
    options.StdoutPath = c.stdoutPath;
    const THostileRun run = RunWalk(arguments, kWalkLimit, options);
    EXPECT_FALSE(run.TimedOut);
    // Exit code 1 when results cannot be written.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
  }
}

// The first Ctrl-C asks the walk to stop while its walker is deep in the
// analysis of a large page (seconds of link reading, which no stop cuts
// short); the second one must write the identifiers gathered so far before
// the program leaves.
TEST_F(HostileWalk, SecondInterruptWritesTheResultsGatheredSoFar) {
  THostileServer site;
  std::atomic<bool> bigSent{false};
  site.Html("/", "<a href=\"/good.html\">good</a> <a href=\"/big.html\">big</a>");
  site.Html("/good.html", kGoodPage);
  std::string big;
  // Distinct links, as many as the scanner's largest page holds (about a
  // second of reading here): each one is read, classified and resolved.
  for (int i = 0; i < 1400000; ++i) big += "<a href=/p?" + std::to_string(i) + ">s</a>";
  site.On("/big.html", [&bigSent, &big](const LoopbackRequest &request, LoopbackStream &stream) {
    const bool sent = THostileServer::SendPage(request, stream, big);
    // Set only for GET, so a HEAD for the page does not start the interrupts.
    if (request.method == "GET") bigSent = true;
    return sent;
  });
  TRunOptions options;
  // Waits up to 60 s for the big page to be sent, then sends SIGINT twice, 150 ms apart.
  options.WhileRunning = [&bigSent](pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!bigSent && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(150ms);
    kill(child, SIGINT);
    std::this_thread::sleep_for(150ms);
    kill(child, SIGINT);
  };
  const THostileRun run = RunWalk({"--config", folder_, "--lang", "en", "--ims", "-", "--set", "AgentSpeedFactor=0",
                                   "--set", "AgentAdaptativeUse=false", "--set", "ScannerMaxSize=32768",
                                   site.Url("/")},
                                  kWalkLimit, options);
  EXPECT_FALSE(run.TimedOut);
  // 130 is 128 plus SIGINT's number 2.
  EXPECT_EQ(run.ExitCode, 130) << run.Err;
  // The identifier, a tab, the scheme and a tab, as written in the results.
  EXPECT_NE(run.Out.find(std::string(kGoodIdentifier) + "\tskype\t"), std::string::npos) << run.Out << run.Err;
}

// ---- Options ------------------------------------------------------------------

TEST_F(HostileWalk, AnyThreadsMaxEitherWalksOrIsRefusedWithItsRange) {
  THostileServer site;
  MakeSite(site, "/bad");
  ExpectSoundEnd(Walk({site.Url("/")}, {"ThreadsMax=1"}), kGoodIdentifier);
  // Each literal becomes its own std::string for the message built below.
  for (const std::string value : {"0", "-1"}) {
    SCOPED_TRACE(value);
    const THostileRun run = Walk({site.Url("/")}, {"ThreadsMax=" + value});
    EXPECT_FALSE(run.TimedOut);
    // Exit code 2 for a refused setting.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("ThreadsMax cannot be " + value + ": it accepts 1 to 1000."), std::string::npos) << run.Err;
  }
}

TEST_F(HostileWalk, StoredThreadsMaxOfZeroIsSetBackToItsDefaultAndTheWalkRuns) {
  {
    TRuleLists lists;
    TOptions options;
    TOptionsSource source;
    source.HiveFolder = folder_;
    source.Lists = &lists;
    options.Load(source);
    // Stores 0, outside the accepted 1 to 1000, in the folder the walk then loads.
    options.SetParameter("ThreadsMax", std::int32_t{0});
    options.SaveOptions(false);
  }
  THostileServer site;
  MakeSite(site, "/bad");
  const THostileRun run = Walk({site.Url("/")});
  ExpectSoundEnd(run, kGoodIdentifier);
  EXPECT_NE(run.Err.find("The stored setting ThreadsMax cannot be 0: it accepts 1 to 1000; its default is used."),
            std::string::npos)
      << run.Err;
}

}  // namespace
}  // namespace skimbolt::hostile
