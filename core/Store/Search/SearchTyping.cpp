/*
 * Stamps the uptime whenever the search text changes, and derives from it the wait still left.
 */
#include "core/Store/Search/SearchTyping.hpp"

#include <algorithm>

namespace tallowmere {

void SearchTyping::noteAsked(const std::string& text) {
  if (text == lastText_) return;
  lastText_ = text;
  lastKey_.store(clock_->uptime().count());
}

base::Clock::Duration SearchTyping::untilKeysPause() const {
  const auto since = clock_->uptime() - base::Clock::Duration(lastKey_.load());
  // 200 ms after a key this gives 300 ms; after 700 ms, zero.
  return std::max(base::Clock::Duration::zero(), base::Clock::Duration(pauseAfterAKey) - since);
}

}  // namespace tallowmere
