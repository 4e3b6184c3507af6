#include "core/ServiceRules/IntakeWindow.hpp"

#include <chrono>

namespace tallowmere {

namespace {

// Drops what came before the window; whether anything of it is left.
bool intakeWindowForget(std::deque<RulesMoment>& moments, RulesMoment since) {
  while (!moments.empty() && moments.front() <= since) moments.pop_front();
  return !moments.empty();
}

// The whole seconds, rounded up, until the oldest moment leaves the window.
std::int64_t intakeWindowWait(const std::deque<RulesMoment>& moments, RulesMoment now) {
  const auto leaves = moments.front() + std::chrono::seconds(IntakeWindow::windowSeconds);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(leaves - now).count();
  return std::max<std::int64_t>(1, (left + 999) / 1000);
}

}  // namespace

std::optional<std::int64_t> IntakeWindow::admit(const std::string& address, RulesMoment now) {
  if (address.empty()) return std::nullopt;
  const auto since = now - std::chrono::seconds(windowSeconds);
  intakeWindowForget(all, since);
  // Every address's old moments go with the oldest of all: none is kept past its hour.
  for (auto entry = byAddress.begin(); entry != byAddress.end();)
    entry = intakeWindowForget(entry->second, since) ? std::next(entry) : byAddress.erase(entry);
  auto& mine = byAddress[address];
  if (mine.size() >= addressLimit) return intakeWindowWait(mine, now);
  if (all.size() >= allLimit) {
    if (mine.empty()) byAddress.erase(address);
    return intakeWindowWait(all, now);
  }
  mine.push_back(now);
  all.push_back(now);
  return std::nullopt;
}

}  // namespace tallowmere
