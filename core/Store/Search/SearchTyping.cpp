#include "core/Store/Search/SearchTyping.hpp"

#include <algorithm>

namespace tallowmere {

void SearchTyping::noteKeyTyped() { lastKey_.store(clock_->uptime().count()); }

base::Clock::Duration SearchTyping::untilKeysPause() const {
  const auto since = clock_->uptime() - base::Clock::Duration(lastKey_.load());
  return std::max(base::Clock::Duration::zero(), base::Clock::Duration(pauseAfterAKey) - since);
}

}  // namespace tallowmere
