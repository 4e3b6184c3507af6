/*
 * Pushes queued usage events to the intake service and decides from each answer whether to go on,
 * shrink the batch or wait. Launch, `kick`, the hourly timer and a returning network all lead to
 * `drain`, which repeats `step` until an outcome other than Stored or Halved comes. `step` picks
 * the batch, `post` sends it and removes settled events, and `failed` turns an error into a
 * smaller batch or a wait. Counters and waits change on the serial queue alone, while `stopped_`
 * is atomic so that another thread can halt a running drain between two posts.
 */
#include "core/App/EventsSender.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/Overloaded.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

namespace {

// The oldest events up to the first that belongs to another account: a batch is one account's.
std::vector<QueuedEvent> oneAccountsBatch(std::vector<QueuedEvent> events) {
  if (events.empty()) return events;
  const auto account = events.front().accountID;
  auto other = std::ranges::find_if(events, [&](const QueuedEvent& event) { return event.accountID != account; });
  events.erase(other, events.end());
  return events;
}

std::vector<marlowgate::JSONObject> senderBatchBodies(const std::vector<QueuedEvent>& batch) {
  std::vector<marlowgate::JSONObject> bodies;
  for (const auto& event : batch) {
    auto json = marlowgate::toJSON(event);
    if (json && json->object()) bodies.push_back(*json->object());
  }
  return bodies;
}

}  // namespace

// The constructor is private, so the sender exists only under a shared_ptr; without one
// `weak_from_this` would be empty, and `start` and `kick` would do nothing.
std::shared_ptr<EventsSender> EventsSender::make(Setup setup) {
  return std::shared_ptr<EventsSender>(new EventsSender(std::move(setup)));
}

EventsSender::EventsSender(Setup setup) : setup_(std::move(setup)) {
  if (!setup_.now) setup_.now = [] { return std::chrono::system_clock::now(); };
  if (!setup_.random) setup_.random = [] { return 0.0; };
  if (!setup_.path) setup_.path = std::make_shared<NoNetworkPath>();
  if (!setup_.after) {
    setup_.after = [this](double seconds, std::function<void()> work) {
      queue_.asyncAfter(std::chrono::duration_cast<base::SerialQueue::Duration>(std::chrono::duration<double>(seconds)),
                        std::move(work));
    };
  }
}

EventsSender::~EventsSender() {
  // The path watch ends first so that it asks for no more drains, then the queue shuts down while
  // the state its work uses still exists.
  setup_.path->cancel();
  queue_.shutdown();
}

void EventsSender::start() {
  queue_.async([weak = weak_from_this()] {
    auto self = weak.lock();
    // `hourly_` doubles as the started mark: a second `start` does nothing until `stop` has
    // cleared it.
    if (!self || self->hourly_) return;
    self->hourly_ = true;
    self->drain();
    self->armHourly();
    self->setup_.path->start([weak] {
      if (auto held = weak.lock()) {
        held->kick();
        if (held->setup_.networkReturned) held->setup_.networkReturned();
      }
    });
  });
}

void EventsSender::stop() {
  queue_.async([this] {
    hourly_ = false;
    ++hourlyGeneration_;
    setup_.path->cancel();
  });
}

void EventsSender::endForQuit() {
  stopped_ = true;  // a drain under way ends after the post it is in
  stop();
  settle();
}

void EventsSender::kick() {
  queue_.async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->drain();
  });
}

void EventsSender::armHourly() {
  // Each arming, and `stop`, raises the generation, so a timer set earlier finds a different
  // number and ends without draining. Otherwise a stop and a new start within the hour would leave
  // two loops running.
  const auto generation = ++hourlyGeneration_;
  setup_.after(sendEvery, [weak = weak_from_this(), generation] {
    auto self = weak.lock();
    if (!self) return;
    self->queue_.async([weak, generation] {
      auto held = weak.lock();
      if (!held || !held->hourly_ || held->hourlyGeneration_ != generation) return;
      held->drain();
      held->armHourly();
    });
  });
}

void EventsSender::turnedOn() {
  queue_.async([this] {
    setup_.events->removeAll();
    // Cleared here on the queue, not at the call: a drain still under way ends first, and the
    // events of the time before are gone before sending is allowed again.
    stopped_ = false;
    failures_ = 0;
    waitUntil_.reset();
    drain();
  });
}

void EventsSender::turnedOff(bool sendingItsEvent) {
  stopped_ = true;  // at once: a running drain ends after the post it is in
  queue_.async([this, sendingItsEvent] {
    if (sendingItsEvent) {
      const auto queued = setup_.events->queued();
      auto last = std::ranges::find_if(queued.rbegin(), queued.rend(), [](const QueuedEvent& event) {
        return event.name == TallowmereEvent::nameLiteral(TallowmereEvent::Kind::usageReportingTurnedOff).text();
      });
      // Posted directly, since `step` refuses while `stopped_` is set. It gets one try: whatever
      // the outcome, the queue is emptied next.
      if (last != queued.rend()) (void)post({*last});
    }
    setup_.events->removeAll();
  });
}

EventsSender::Outcome EventsSender::sendOnce() {
  return queue_.sync([this] { return step(); });
}

void EventsSender::settle() {
  queue_.sync([] {});
}

std::optional<EventsSender::Date> EventsSender::lastStoredAt() {
  return queue_.sync([this] { return lastStoredAt_; });
}

std::int64_t EventsSender::rejectedSinceLaunch() {
  return queue_.sync([this] { return rejectedSinceLaunch_; });
}

void EventsSender::drain() {
  while (true) {
    // A kick, the hourly timer or a returning network does not cut a wait short.
    if (waitUntil_ && setup_.now() < *waitUntil_) return;
    const Outcome outcome = step();
    if (const auto* kept = std::get_if<Kept>(&outcome)) {
      waitUntil_ =
          setup_.now() + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(kept->waitSeconds));
      setup_.after(kept->waitSeconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->kick();
      });
      return;
    }
    if (!std::holds_alternative<Stored>(outcome) && !std::holds_alternative<Halved>(outcome)) return;
  }
}

EventsSender::Outcome EventsSender::step() {
  if (stopped_ || !setup_.consent()) return NotAllowed{};
  // A halved size stays in force after a success too, until the queue runs empty; then batches
  // start at `batchLimit` again.
  auto batch = oneAccountsBatch(setup_.events->batch(sizeAfterRefusal_.value_or(batchLimit), batchBytes));
  if (batch.empty()) {
    sizeAfterRefusal_.reset();
    return NothingToSend{};
  }
  return post(batch);
}

EventsSender::Outcome EventsSender::post(const std::vector<QueuedEvent>& batch) {
  const EventBatch body{setup_.now(), senderBatchBodies(batch)};
  const auto account = batch.front().accountID;
  const auto signedIn = setup_.signedInAccount ? setup_.signedInAccount() : std::nullopt;
  ServiceResult<EventsAnswer> answer =
      account && signedIn && *account == *signedIn && setup_.authorize
          ? setup_.authorize([&](const std::string& token) { return setup_.service->intake().sendEvents(token, body); })
          : setup_.service->intake().sendEvents(std::nullopt, body);
  if (!answer) {
    if (const auto* refused = std::get_if<ServiceRefused>(&answer.error());
        refused && refused->status == 413 && batch.size() == 1) {
      // One event the service will never take would hold back every later one: it goes now,
      // counted as rejected.
      setup_.log->error(LogCategories::events, ErrorCode::eventsSendFailed, {{"status", LogValue::count(413)}});
      setup_.events->remove({batch.front().eventID});
      ++rejectedSinceLaunch_;
      setup_.log->error(LogCategories::events, ErrorCode::eventsEventRejected, {{"count", LogValue::count(1)}});
      return Stored{0, 1};
    }
    return failed(answer.error(), batch.size());
  }

  std::set<base::UUID> named(answer->accepted.begin(), answer->accepted.end());
  // Rejected events leave the queue like accepted ones, since the service has settled them. Those
  // named in neither list stay and go with a later batch.
  for (const auto& rejected : answer->rejected) named.insert(rejected.eventID);
  const bool accountOff = answer->usageReporting == false;
  // An answer that names nothing from the batch would leave the queue as it was, and `drain` would
  // post the same events over and over; treating it as a failure brings in the wait.
  if (!accountOff && std::ranges::none_of(batch, [&](const QueuedEvent& e) { return named.contains(e.eventID); })) {
    ++failures_;
    setup_.log->error(LogCategories::events, ErrorCode::eventsSendFailed, {{"status", LogValue::count(200)}});
    return Kept{backOff()};
  }
  setup_.events->remove(named);
  failures_ = 0;
  waitUntil_.reset();
  lastStoredAt_ = setup_.now();
  const auto rejected = static_cast<std::int64_t>(answer->rejected.size());
  if (rejected > 0) {
    rejectedSinceLaunch_ += rejected;
    setup_.log->error(LogCategories::events, ErrorCode::eventsEventRejected, {{"count", LogValue::count(rejected)}});
  }
  if (accountOff) {
    if (setup_.accountTurnedOff) setup_.accountTurnedOff();
    return TurnedOffByAccount{};
  }
  return Stored{static_cast<std::int64_t>(answer->accepted.size()), rejected};
}

EventsSender::Outcome EventsSender::failed(const ServiceError& error, std::size_t batchSize) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  // A batch of 500 is tried again as 250, then 125, 62 and so on down to 1, where `post` drops the
  // event. This neither waits nor counts as a failure, as a smaller batch may pass at once.
  if (refused && refused->status == 413 && batchSize >= 2) {
    setup_.log->error(LogCategories::events, ErrorCode::eventsSendFailed, {{"status", LogValue::count(413)}});
    sizeAfterRefusal_ = static_cast<std::int64_t>(batchSize / 2);
    return Halved{*sizeAfterRefusal_};
  }
  ++failures_;
  if (!refused) {
    setup_.log->error(LogCategories::events, ErrorCode::eventsSendFailed, {{"status", LogValue::count(0)}});
    return Kept{backOff()};
  }
  if (refused->status == 429)
    setup_.log->error(LogCategories::events, ErrorCode::eventsOverCap);
  else
    setup_.log->error(LogCategories::events, ErrorCode::eventsSendFailed,
                      {{"status", LogValue::count(refused->status)}});
  // The service's own wait replaces the back-off but is raised to at least a minute: 5 becomes 60,
  // 600 stays 600.
  if (refused->retryAfterSeconds) return Kept{std::max<double>(static_cast<double>(*refused->retryAfterSeconds), 60)};
  return Kept{backOff()};
}

double EventsSender::backOff() {
  // Doubles from a minute up to six hours: the 1st failure gives 60 s, the 2nd 120, the 9th 15360,
  // the 10th 21600 instead of 30720. The random part comes after the cap and adds less than a
  // fifth, which spreads out the retries of many computers.
  const auto exponent = std::max<std::int64_t>(0, failures_ - 1);
  const double base = std::min(21600.0, 60.0 * std::ldexp(1.0, static_cast<int>(std::min<std::int64_t>(exponent, 30))));
  return base * (1 + setup_.random() / 5);
}

}  // namespace tallowmere
