// The version of the last run against this build's: what decides between the
// post-update step, the silent check and nothing at start-up; and the one
// version every part of the program takes from the build.
#include <gtest/gtest.h>

#include <string>

#include "update/StoredVersion.h"
#include "update/UpdateSettings.h"
#include "version/BuildVersion.h"

namespace skimbolt {
namespace {

TEST(StoredVersion, ComparesTheDottedNumbersAfterTheProductName) {
  struct Case {
    const char *stored;
    const char *current;
    TStoredVersion expected;
  };
  const Case cases[] = {
      {"first launch", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"Skimbolt", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"Skimbolt 1.2.x", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"Skimbolt 1..2", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"Skimbolt 1.2.", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"Skimbolt -1.2", "Skimbolt 1.2.0.3", TStoredVersion::Unknown},
      {"Skimbolt 1.2.0.3", "first launch", TStoredVersion::Unknown},
      {"Skimbolt 0.9", "Skimbolt 1.2.0.3", TStoredVersion::Older},
      {"Skimbolt 1.2.0.2", "Skimbolt 1.2.0.3", TStoredVersion::Older},
      {"Skimbolt 1.2", "Skimbolt 1.2.0.3", TStoredVersion::Older},
      {"Skimbolt 1.10.0.0", "Skimbolt 1.9.0.0", TStoredVersion::Newer},  // numbers, not text
      {"Skimbolt 1.2.0.3", "Skimbolt 1.2.0.3", TStoredVersion::Same},
      {"Skimbolt 1.2", "Skimbolt 1.2.0.0", TStoredVersion::Same},
      {"1.2.0.3", "Skimbolt 1.2.0.3", TStoredVersion::Same},
      {"Skimbolt 2.0.0.1", "Skimbolt 1.2.0.3", TStoredVersion::Newer},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CompareStoredVersion(c.stored, c.current), c.expected) << c.stored << " / " << c.current;
}

// The texts shown and sent are the build's one version, in its forms.
TEST(StoredVersion, EveryVersionTextIsTheBuildsVersion) {
  const std::string full(kVersionFull);
  EXPECT_EQ(full.rfind(std::string(kVersionShort) + ".", 0), 0u);
  EXPECT_EQ(full.substr(full.rfind('.') + 1), kVersionBuild);
  EXPECT_EQ(std::string(kVersionShort).rfind(std::string(kVersionMajorMinor) + ".", 0), 0u);
  EXPECT_EQ(CurrentVersionText(), "Skimbolt " + full);
  EXPECT_EQ(kUpdateProductVersion, "Skimbolt " + std::string(kVersionMajorMinor));
  EXPECT_EQ(CompareStoredVersion(CurrentVersionText(), CurrentVersionText()), TStoredVersion::Same);
  EXPECT_NE(UpdateUserAgent().find(std::string(kVersionShort) + " / build " + std::string(kVersionBuild)),
            std::string::npos);
  // The release code follows the build number: "R" and three digits.
  ASSERT_EQ(kReleaseCode.size(), 4u);
  EXPECT_EQ(kReleaseCode[0], 'R');
  EXPECT_EQ(std::stoi(std::string(kReleaseCode.substr(1))), std::stoi(std::string(kVersionBuild)));
}

}  // namespace
}  // namespace skimbolt
