/*
 * Counts sync passes into a running line and keeps a sliding hour of succeeded passes beside it,
 * under one mutex. Each pass is counted first and then checked against the line's start, which may
 * hand the finished line back to the caller. No timer is involved: a line ends only when a pass
 * arrives an hour or more after it began, or when it is closed.
 */
#include "core/Sync/SyncPasses.hpp"

#include <algorithm>

#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

constexpr std::chrono::seconds passesHour{3600};

}  // namespace

std::optional<SyncPasses::Line> SyncPasses::pass(std::optional<bool> empty, std::int64_t milliseconds, Moment at) {
  std::lock_guard guard(mutex_);
  ++line_.passes;
  // A failed pass still counts in `passes` and in the times, but not here, so `passes` may exceed
  // `empty` plus `moved`, and the last hour's figures leave it out.
  if (empty) {
    ++(*empty ? line_.empty : line_.moved);
    recent_.push_back({at, *empty});
  }
  totalMilliseconds_ += milliseconds;
  line_.longestMilliseconds = std::max(line_.longestMilliseconds, milliseconds);
  last_ = Last{at, milliseconds};
  std::erase_if(recent_, [&](const Recent& entry) { return at - entry.at >= passesHour; });
  return due(at);
}

std::optional<SyncPasses::Line> SyncPasses::recordingPass(Moment at) {
  std::lock_guard guard(mutex_);
  ++line_.recordingPasses;
  return due(at);
}

std::optional<SyncPasses::Line> SyncPasses::closeLine() {
  std::lock_guard guard(mutex_);
  if (line_.passes + line_.recordingPasses < 1) return std::nullopt;
  return take(std::nullopt);
}

SyncPasses::Summary SyncPasses::summary(Moment at) const {
  std::lock_guard guard(mutex_);
  Summary summary;
  for (const auto& entry : recent_) {
    // Old entries are erased only when a record pass comes in, so a summary after a quiet spell
    // must skip them itself.
    if (at - entry.at >= passesHour) continue;
    ++summary.passesLastHour;
    if (entry.empty) ++summary.emptyPassesLastHour;
  }
  if (last_) {
    summary.lastPassAt = marlowgate::Timestamp::inLocalZone(last_->at);
    summary.lastPassMilliseconds = last_->milliseconds;
  }
  return summary;
}

// Needs the mutex held by the caller. With a line begun at 10:00, a pass at 10:59 answers nothing;
// one at 11:05 is counted in the line returned, and the next line begins at 11:05.
std::optional<SyncPasses::Line> SyncPasses::due(Moment at) {
  // The pass just counted belongs to the line it begins.
  if (!lineBegan_) {
    lineBegan_ = at;
    return std::nullopt;
  }
  if (at - *lineBegan_ >= passesHour) return take(at);
  return std::nullopt;
}

SyncPasses::Line SyncPasses::take(std::optional<Moment> nextBegins) {
  Line taken = line_;
  // Whole milliseconds, rounded down: 100 ms over 3 passes gives 33. A line of recording passes
  // alone has no record pass to divide by and gets 0.
  taken.averageMilliseconds = line_.passes > 0 ? totalMilliseconds_ / line_.passes : 0;
  line_ = Line{};
  totalMilliseconds_ = 0;
  lineBegan_ = nextBegins;
  return taken;
}

void logPasses(marlowgate::Log& log, const SyncPasses::Line& line) {
  using marlowgate::LogValue;
  log.event(LogCategories::cloudSync, LogEvent::syncPasses,
            {{"passes", LogValue::count(line.passes)},
             {"empty", LogValue::count(line.empty)},
             {"moved", LogValue::count(line.moved)},
             {"averageMilliseconds", LogValue::count(line.averageMilliseconds)},
             {"longestMilliseconds", LogValue::count(line.longestMilliseconds)},
             {"recordingPasses", LogValue::count(line.recordingPasses)}});
}

}  // namespace tallowmere
