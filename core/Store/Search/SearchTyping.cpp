#include "core/Store/Search/SearchTyping.hpp"

#include <algorithm>
#include <thread>

namespace tallowmere {

void SearchTyping::noteAsked(const std::string& text) {
  if (text == lastText_) return;
  lastText_ = text;
  lastKey_.store(clock_->uptime().count());
}

base::Clock::Duration SearchTyping::untilKeysPause() const {
  const auto since = clock_->uptime() - base::Clock::Duration(lastKey_.load());
  return std::max(base::Clock::Duration::zero(), base::Clock::Duration(pauseAfterAKey) - since);
}

bool SearchTyping::waitForKeysToPause(std::chrono::milliseconds atMost) const {
  using Steady = std::chrono::steady_clock;
  const auto until = Steady::now() + atMost;
  for (auto wait = untilKeysPause(); wait > base::Clock::Duration::zero(); wait = untilKeysPause()) {
    const auto now = Steady::now();
    if (now >= until) return false;
    // Asked again after each sleep: a key typed meanwhile puts the pause off.
    std::this_thread::sleep_for(
        std::min<Steady::duration>(std::chrono::duration_cast<Steady::duration>(wait), until - now));
  }
  return true;
}

}  // namespace tallowmere
