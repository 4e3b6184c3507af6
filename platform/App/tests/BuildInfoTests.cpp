/*
 * Checks the form of the build facts, not their values, which differ between builds.
 */
#include <gtest/gtest.h>

#include "platform/App/BuildInfo.hpp"

namespace {

TEST(BuildInfo, CarriesTheConfiguredBuild) {
  auto info = tallowmere::platform::runningBuild();
  EXPECT_EQ(info.version.find_first_not_of("0123456789."), std::string::npos) << info.version;
  EXPECT_FALSE(info.version.empty());
  // An empty build number passes too, since the search finds no wrong character in it; only the
  // version must be filled.
  EXPECT_EQ(info.build.find_first_not_of("0123456789"), std::string::npos) << info.build;
  EXPECT_TRUE(info.commit.empty() ||
              (info.commit.size() == 40 && info.commit.find_first_not_of("0123456789abcdef") == std::string::npos))
      << info.commit;
}

}  // namespace
