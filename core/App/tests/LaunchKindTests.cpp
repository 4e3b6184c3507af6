/*
 * Pins down how a launch is classified from its argument list: an exact "--login" after the first
 * argument means login. A longer spelling, a bare word, the same text in first place or an empty
 * list all give person.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/App/LaunchKind.hpp"

namespace {

using tallowmere::LaunchKind;

TEST(LaunchKind, OnlyTheAutostartArgumentMarksALaunchAtLogin) {
  struct Case {
    std::vector<std::string_view> arguments;
    LaunchKind kind;
  };
  const Case cases[] = {
      {{"tallowmere"}, LaunchKind::person},
      {{"tallowmere", "--login"}, LaunchKind::login},
      {{"tallowmere", "--quit-after-launch", "--login"}, LaunchKind::login},
      {{"tallowmere", "--login=yes"}, LaunchKind::person},
      {{"tallowmere", "login"}, LaunchKind::person},
      {{"--login"}, LaunchKind::person},  // the program's own name, whatever it is
      {{}, LaunchKind::person},
  };
  for (const auto& c : cases) {
    // Joined only for the failure message, to show which row broke.
    std::string joined;
    for (auto a : c.arguments) joined += std::string(a) + " ";
    EXPECT_EQ(tallowmere::launchKindOf(c.arguments), c.kind) << joined;
  }
}

}  // namespace
