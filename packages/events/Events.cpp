/*
 * Keeps usage events in a JSON-lines file, or in memory when that file comes from a newer version.
 * `record` builds an event on the calling thread and posts `store`; reading, counting and removing
 * run as synchronous steps on the same serial queue, so they see the events posted before them.
 * `eventsInFile_` follows the number of lines in the file, which spares `store` and `count` a
 * read, and each successful `rewrite` sets it again.
 */
#include "packages/events/Events.hpp"

#include <algorithm>
#include <ctime>

namespace marlowgate {

namespace {

// Version 1 lines had a user id and no event id, platform or vocabulary version.
bool upgradeEventQueueLineFromV1(JSONObject& line) {
  line.insert_or_assign("eventID", JSONValue(base::UUID::random().text()));
  line.insert_or_assign("vocabularyVersion", JSONValue(1));
  line.insert_or_assign("platform", JSONValue("mac"));
  JSONValue account;
  if (auto user = line.find("userID"); user != line.end()) {
    // Taken before the erase, which invalidates the iterator.
    account = user->second;
    line.erase(user);
  }
  // A missing `userID` and a null one end alike: the line carries no `accountID` at all.
  if (account.isNull())
    line.erase("accountID");
  else
    line.insert_or_assign("accountID", std::move(account));
  return true;
}

// A moment's stamp: the offset the text can carry (whole minutes, under a day), as close to the
// zone's as it allows.
Timestamp eventQueueStamp(Events::Date at, std::int32_t offsetSeconds) {
  if (auto stamp = Timestamp::at(at, offsetSeconds)) return *stamp;
  // Integer division drops the odd seconds towards zero: 3629 becomes 3600, and -3629 becomes
  // -3600. An offset still refused falls back to UTC.
  if (auto stamp = Timestamp::at(at, offsetSeconds / 60 * 60)) return *stamp;
  return *Timestamp::at(at, 0);
}

// Events are oldest first, so the surplus goes from the front: of 5003, the first 3 are dropped.
// The size test keeps `end() - kept` from pointing before the beginning.
std::vector<QueuedEvent> newestKept(std::vector<QueuedEvent> events) {
  if (static_cast<std::int64_t>(events.size()) > Events::kept)
    events.erase(events.begin(), events.end() - Events::kept);
  return events;
}

}  // namespace

const JSONLinesKind<QueuedEvent>& Events::kind() {
  static const JSONLinesKind<QueuedEvent> eventQueue{"event-queue", 2, {{1, upgradeEventQueueLineFromV1}}};
  return eventQueue;
}

// The offset is the one in force at `date`, daylight saving included; a failed conversion counts
// as UTC.
std::int32_t Events::localOffsetSeconds(Date date) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

std::int64_t Events::measuredSize(const QueuedEvent& event) {
  auto text = encodeJSON(event, JSONStyle::compact);
  if (!text) return 0;
  // An escaped slash takes one more byte, so `a/b` counts as 4, not 3.
  return static_cast<std::int64_t>(text->size() + std::ranges::count(*text, '/'));
}

Events::Events(Setup setup) : setup_(std::move(setup)) {
  // Waits for the step, so `opening_` and the counter are set before the constructor returns.
  queue_.sync([this] { open(); });
}

// Runs while all members still exist, since waiting `store` steps use them.
Events::~Events() { queue_.shutdown(); }

void Events::open() {
  auto loaded = JSONLinesFile::load(setup_.queueFile, kind());
  if (loaded) {
    opening_ = Found{};
    eventsInFile_ = static_cast<std::int64_t>(loaded->lines.size());
    return;
  }
  switch (loaded.error().failure) {
    case FormatFailure::notFound:
      opening_ = Created{};
      return;
    case FormatFailure::newerVersion:
      opening_ = NewerVersion{};
      return;
    default:
      opening_ = StartedAfresh{loaded.error().failure};
      (void)JSONLinesFile::replace(std::vector<QueuedEvent>{}, setup_.queueFile, kind(), setup_.fileUserID);
  }
}

void Events::record(EventToken name, const EventProperties& properties) {
  // Asked first, so without consent no id is made and neither the context nor the observer is
  // called.
  if (!setup_.consent()) return;
  const Date at = setup_.clock();
  const std::int32_t offset = setup_.offsetSeconds(at);
  const base::UUID id = setup_.makeID();
  const Timestamp stamp = eventQueueStamp(at, offset);
  QueuedEvent event =
      QueuedEvent::make(name, properties, id, stamp, offset / 60, setup_.context(), setup_.vocabularyVersion);
  // Must come before the event is moved into the queued step. The observer therefore sees events
  // whose write may fail later.
  if (setup_.observer) setup_.observer(event);
  queue_.async([this, event = std::move(event)] { store(event); });
}

void Events::store(const QueuedEvent& event) {
  if (!isWritingToDisk()) {
    while (static_cast<std::int64_t>(memory_.size()) >= kept) memory_.pop_front();
    memory_.push_back(event);
    return;
  }
  if (!JSONLinesFile::append(std::vector<QueuedEvent>{event}, setup_.queueFile, kind(), setup_.fileUserID)) return;
  // With `kept` at 5000, the 5501st line triggers a trim to 5000, and the next 500 appends need no
  // reading of the file.
  if (++eventsInFile_ <= trimAbove) return;
  auto loaded = JSONLinesFile::load(setup_.queueFile, kind());
  if (!loaded) return;  // the count stays above the threshold, so the next event tries again
  (void)rewrite(newestKept(std::move(loaded->lines)));
}

std::vector<QueuedEvent> Events::readQueued() {
  if (!isWritingToDisk()) return {memory_.begin(), memory_.end()};
  auto loaded = JSONLinesFile::load(setup_.queueFile, kind());
  // An unreadable file looks the same to callers as an empty queue.
  if (!loaded) return {};
  return newestKept(std::move(loaded->lines));
}

bool Events::rewrite(const std::vector<QueuedEvent>& events) {
  if (!JSONLinesFile::replace(events, setup_.queueFile, kind(), setup_.fileUserID)) return false;
  // Set only after the replacement succeeded, so a failure leaves the counter matching the old
  // file.
  eventsInFile_ = static_cast<std::int64_t>(events.size());
  return true;
}

std::vector<QueuedEvent> Events::queued() {
  return queue_.sync([this] { return readQueued(); });
}

std::int64_t Events::count() {
  return queue_.sync([this] {
    if (!isWritingToDisk()) return static_cast<std::int64_t>(memory_.size());
    // Between trims the file may hold more than `queued` returns: with 5300 lines both answer for
    // 5000.
    return std::min(eventsInFile_, kept);
  });
}

std::vector<QueuedEvent> Events::batch(std::int64_t limit, std::int64_t bytes) {
  auto events = queued();
  std::vector<QueuedEvent> chosen;
  std::int64_t total = 0;
  for (auto& event : events) {
    if (static_cast<std::int64_t>(chosen.size()) >= limit) break;
    const std::int64_t size = measuredSize(event);
    // With `bytes` at 100 and a first event of 60, the total is 61; a second of 38 just fits, one
    // of 39 ends the batch. Stopping rather than skipping keeps the batch an unbroken run from the
    // oldest event.
    if (!chosen.empty() && total + size + 1 > bytes) break;
    total += size + 1;
    chosen.push_back(std::move(event));
  }
  return chosen;
}

void Events::remove(const std::set<base::UUID>& ids) {
  if (ids.empty()) return;
  queue_.sync([&] {
    auto outside = [&](const QueuedEvent& event) { return !ids.contains(event.eventID); };
    if (!isWritingToDisk()) {
      std::erase_if(memory_, [&](const QueuedEvent& event) { return !outside(event); });
      return;
    }
    // Works on the whole file, not only the newest `kept`. If loading or rewriting fails, nothing
    // is removed.
    auto loaded = JSONLinesFile::load(setup_.queueFile, kind());
    if (!loaded) return;
    std::vector<QueuedEvent> keep;
    std::ranges::copy_if(loaded->lines, std::back_inserter(keep), outside);
    (void)rewrite(keep);
  });
}

void Events::removeAll() {
  queue_.sync([this] {
    if (!isWritingToDisk())
      memory_.clear();
    else
      (void)rewrite({});
  });
}

void Events::flush() {
  // The empty step can only run once the earlier ones are done, so returning means their writes
  // were attempted.
  queue_.sync([] {});
}

}  // namespace marlowgate
