#include <gtest/gtest.h>

#include "core/Environment/AppInfo.hpp"
#include "core/Environment/LoginCheck.hpp"
#include "core/Environment/LoginItem.hpp"

namespace {

using namespace tallowmere;

struct TreeCase {
  std::optional<std::string> recorded;
  bool modified;
};

// Only the exact text `no` counts: a capital, a trailing space, an empty or a missing text marks
// the tree as modified, so doubt never passes for an unmodified build.
TEST(AppInfo, OnlyAnExplicitNoMarksAnUnmodifiedTree) {
  for (const auto& c : {TreeCase{std::nullopt, true}, TreeCase{"no", false}, TreeCase{"No", true},
                        TreeCase{"yes", true}, TreeCase{"", true}, TreeCase{"no ", true}}) {
    auto info = AppInfo::fromBuildTexts("1.2", "42", "abc", c.recorded);
    EXPECT_EQ(info.treeWasModified, c.modified) << c.recorded.value_or("<missing>");
  }
}

TEST(AppInfo, MissingTextsAreEmpty) {
  auto info = AppInfo::fromBuildTexts(std::nullopt, std::nullopt, "abc", "no");
  EXPECT_EQ(info, (AppInfo{"", "", "abc", false}));
}

TEST(LoginDoubles, FixedCheckAndScriptedItem) {
  FixedLoginCheck refusing(false);
  EXPECT_TRUE(refusing.isAvailable());
  EXPECT_EQ(refusing.confirm(LoginReason::showRecoveryKey), LoginAnswer::refused);
  // Takes a yes or no, or, as below, the answer itself, which allows answers beyond confirmed and
  // refused.
  EXPECT_EQ(FixedLoginCheck(true).confirm(LoginReason::makeNewRecoveryKey), LoginAnswer::confirmed);
  EXPECT_EQ(FixedLoginCheck(LoginAnswer::noAgent).confirm(LoginReason::showRecoveryKey), LoginAnswer::noAgent);

  ScriptedLoginItem item(false);
  EXPECT_FALSE(item.isOn());
  EXPECT_TRUE(item.setOn(true));
  EXPECT_TRUE(item.isOn());
}

}  // namespace
