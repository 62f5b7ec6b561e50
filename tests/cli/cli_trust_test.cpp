// skimbolt-cli with what strangers write: page links, headers and cookies
// carrying terminal control bytes reach the terminal only as visible escapes;
// the proxy password stays out of listings, logs and the process list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../config/OptionsTestSupport.h"
#include "CliProcess.h"
#include "LoopbackWeb.h"
#include "TestFiles.h"
#include "catalog/MessageCatalog.h"
#include "platform/TextEncoding.h"

namespace skimbolt {
namespace {

using loopback::LoopbackPage;
using testing::CliRun;
using testing::RunSkimboltCli;
using testing::ScratchFolder;

// The first raw control byte of `text` (C0 but the tab and line feed, DEL, a
// C1 control in UTF-8 or as a raw byte) with a little context; empty when none.
std::string FirstRawControl(const std::string &text) {
  // The output is UTF-8: a C1 control is U+0080..U+009F (0xC2 0x80..0x9F),
  // or a byte 0x80..0x9F that is no part of a well-formed sequence.
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c0 = (b < 0x20 && b != '\t' && b != '\n') || b == 0x7f;
    const std::size_t lead = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 ? 2 : 0;
    const std::size_t length = lead > 0 && Utf8ValidLength(text.substr(i, lead)) == lead ? lead : 1;
    const bool c1Utf8 = length == 2 && b == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
    const bool c1Raw = lead == 0 && b < 0xa0;
    if (c0 || c1Utf8 || c1Raw) return text.substr(i >= 40 ? i - 40 : 0, 80);
    i += length;
  }
  return {};
}

class CliTrustTest : public ::testing::Test {
 protected:
  std::vector<std::string> Base() const {
    return {"--config", folder_.Path(), "--lang", "en", "--set", "AgentSpeedFactor=0", "--set", "AgentAdaptativeUse=false"};
  }
  std::string WriteFile(const std::string &name, const std::string &content) const {
    const std::string path = folder_.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  ScratchFolder folder_;
  loopback::LoopbackWeb web_;
};

TEST_F(CliTrustTest, ControlBytesFromPagesReachTheTerminalAsEscapes) {
  auto &site = web_.AddSite();
  // A page in UTF-8 may hold C1 controls (U+009B); a byte that does not
  // decode becomes U+FFFD.
  LoopbackPage home = LoopbackPage::Typed(
      "text/html; charset=utf-8",
      "<a href=\"/title\x1b]0;owned\x07.html\">t</a> <a href=\"/c1\xc2\x9b" "31m\x9b" "2J.html\">c</a>"
      " <a href=\"/moved\">m</a> <a href=\"skype:evil\x1b[31mred?call\">s</a>");
  home.cookies = {"tint=\x1b[41mpainted\xc2\x9b" "0m; Path=/"};
  site.SetPage("/", home);
  site.SetPage("/moved", LoopbackPage::Redirect(302, "/gone\x9b" "2J\xc2\x9b" "0m"));
  auto arguments = Base();
  for (const std::string extra : {"--log", "--ims", "-", "--sites", "-"}) arguments.push_back(extra);
  arguments.push_back(site.Url("/"));
  const CliRun run = RunSkimboltCli(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(FirstRawControl(run.Out), "");
  EXPECT_EQ(FirstRawControl(run.Err), "");
  // The links and the cookie's value are logged, inert; the redirection's
  // target is logged as the client resolved it (percent escapes).
  for (const std::string &shown : {std::string("title\\x1b]0;owned\\x07.html"), std::string("c1\\u009b31m\xEF\xBF\xBD" "2J.html"),
                                   std::string("\\x1b[41mpainted\\u009b0m"), "redirected to " + site.Url("/gone%9b2J%c2%9b0m")})
    EXPECT_NE(run.Out.find(shown), std::string::npos) << shown << "\n" << run.Out;
}

TEST_F(CliTrustTest, ResultFilesHoldNoControlBytesEither) {
  auto &site = web_.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"skype:raw\x9b" "2Jname?call\">s</a>"));
  const std::string ims = folder_.Path() + "/ims.txt";
  const std::string sites = folder_.Path() + "/sites.txt";
  auto arguments = Base();
  for (const std::string &extra : {std::string("--ims"), ims, std::string("--sites"), sites}) arguments.push_back(extra);
  arguments.push_back(site.Url("/?\x1b[5m\x9b" "2J"));
  const CliRun run = RunSkimboltCli(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const std::string &path : {ims, sites}) {
    const std::string text = testing::ReadFileBytes(path);
    EXPECT_NE(text.find("\\x9b2J"), std::string::npos) << path << ": " << text;  // the identifier, the site's address
    EXPECT_EQ(FirstRawControl(text), "") << path;
  }
  EXPECT_EQ(FirstRawControl(run.Out), "");
  EXPECT_EQ(FirstRawControl(run.Err), "");
}

// Every way of giving the password leaves it out of --print-options.
TEST_F(CliTrustTest, PrintOptionsMasksTheProxyPassword) {
  const std::string secret = "s3cret-pw";
  const std::string file = WriteFile("password", secret + "\r\nsecond line\n");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string printed;
  };
  const Case cases[] = {
      {{"--set", "ProxyPassword=" + secret}, {}, "********"},
      {{}, {{"SKIMBOLT_PROXY_PASSWORD", secret}}, "********"},
      {{"--proxy-password-file", file}, {}, "********"},
      {{"--proxy-password-file=" + file}, {}, "********"},
      {{}, {}, ""},  // none set: shown empty, so the user sees it is missing
  };
  for (const Case &c : cases) {
    std::vector<std::string> arguments = {"--config", folder_.Path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("--print-options");
    const CliRun run = RunSkimboltCli(arguments, c.environment);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out.find(secret), std::string::npos);
    EXPECT_NE(run.Out.find("\nProxyPassword=" + c.printed + "\n"), std::string::npos) << run.Out;
  }
  // A file that cannot be read stops the run before anything is printed.
  const CliRun missing =
      RunSkimboltCli({"--config", folder_.Path(), "--proxy-password-file", folder_.Path() + "/none", "--print-options"});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_EQ(missing.Out, "");
  EXPECT_EQ(missing.Err, FormatCatalog(GetCatalogText(8203, kEnglish), {folder_.Path() + "/none"}) + "\n");
  // The help tells both ways.
  const CliRun help = RunSkimboltCli({"--help", "--lang", "en"});
  EXPECT_NE(help.Out.find("--proxy-password-file FILE"), std::string::npos);
  EXPECT_NE(help.Out.find("SKIMBOLT_PROXY_PASSWORD"), std::string::npos);
}

// Through an authenticating proxy: the password from the file wins over the
// environment's, the walk gets through, the password shows nowhere, and the
// plain-HTTP warning is logged once.
TEST_F(CliTrustTest, ProxyPasswordFromAFileReachesTheProxyAndNoLog) {
  const std::string secret = "pr0xy-secret";
  auto &proxy = web_.AddProxy("walker", secret);
  auto &site = web_.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"/b.html\">b</a>"));
  site.SetPage("/b.html", LoopbackPage::Html("end"));
  auto arguments = Base();
  for (const std::string &extra :
       {std::string("--log"), std::string("--set"), std::string("ProxyUse=true"), std::string("--set"),
        std::string("ProxyBasicAuthentication=true"), std::string("--set"), "ProxyServer=" + proxy.Address(),
        std::string("--set"), "ProxyPort=" + std::to_string(proxy.Port()), std::string("--set"),
        std::string("ProxyUserName=walker"), std::string("--proxy-password-file"), WriteFile("pw", secret + "\n")})
    arguments.push_back(extra);
  arguments.push_back(site.Url("/"));
  const CliRun run = RunSkimboltCli(arguments, {{"SKIMBOLT_PROXY_PASSWORD", "wrong"}});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_GE(proxy.ForwardedCount(), 2u);
  EXPECT_EQ(proxy.AuthRefusedCount(), 0u);
  EXPECT_EQ(run.Out.find(secret), std::string::npos);
  EXPECT_EQ(run.Err.find(secret), std::string::npos);
  const std::string warning =
      FormatCatalog(GetCatalogText(8200, kEnglish), {proxy.Address() + ":" + std::to_string(proxy.Port())});
  const auto first = run.Out.find(warning + "\n");
  EXPECT_NE(first, std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find(warning, first + 1), std::string::npos);

  // A refused password (given last, --set wins) is not told either, not
  // even in the failure texts of the extended errors.
  proxy.ClearRecords();
  auto wrongArguments = arguments;
  wrongArguments.insert(wrongArguments.end() - 1,
                        {"--set", "ProxyPassword=wrong-" + secret, "--set", "ExtendedErrors=true"});
  const CliRun wrong = RunSkimboltCli(wrongArguments);
  EXPECT_GE(proxy.AuthRefusedCount(), 1u);
  EXPECT_EQ(wrong.Out.find(secret), std::string::npos) << wrong.Out;
  EXPECT_EQ(wrong.Err.find(secret), std::string::npos) << wrong.Err;
}

}  // namespace
}  // namespace skimbolt
