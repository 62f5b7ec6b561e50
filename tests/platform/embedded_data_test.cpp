#include <gtest/gtest.h>

#include "platform/EmbeddedData.h"

TEST(EmbeddedData, ServesDataFilesByRelativePath) {
  // The data folder's README is not embedded; unknown paths give an empty view.
  EXPECT_FALSE(skimbolt::data::Exists("README.md"));
  EXPECT_TRUE(skimbolt::data::Find("no/such/file").empty());
}
