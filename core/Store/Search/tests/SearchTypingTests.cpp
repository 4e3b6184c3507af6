#include "core/Store/Search/SearchTyping.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

// Whether the store's own work is held back after each ask: a new text is a key typed, the same
// text asked again (the store changed under a search left in the field) is not.
TEST(SearchTyping, OnlyAnAskOfANewTextPutsTheWorkOff) {
  struct Step {
    const char* asked;
    base::Clock::Duration thenWaited;
    bool heldBack;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const auto pause = SearchTyping::pauseAfterAKey;
  const std::vector<Case> cases{
      {"keys a tenth of a second apart hold it back until they pause",
       {{"b", 100ms, true}, {"bu", 100ms, true}, {"bud", pause - 1ms, true}, {"bud", 0ms, true}}},
      {"the pause after the last key lets it go", {{"budget", pause, false}}},
      {"the same text asked again once the keys paused does not hold it back",
       {{"budget", pause, false}, {"budget", 0ms, false}, {"budget", 10ms, false}}},
      {"a text emptied is a key too", {{"budget", pause, false}, {"", 10ms, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = std::make_shared<base::ManualClock>();
    SearchTyping typing(clock);
    EXPECT_EQ(typing.untilKeysPause(), base::Clock::Duration::zero()) << "no key typed yet";
    for (const auto& step : c.steps) {
      SCOPED_TRACE(std::string("asked \"") + step.asked + "\"");
      typing.noteAsked(step.asked);
      clock->advance(step.thenWaited);
      EXPECT_EQ(typing.untilKeysPause() > base::Clock::Duration::zero(), step.heldBack);
    }
  }
}

}  // namespace
}  // namespace tallowmere
