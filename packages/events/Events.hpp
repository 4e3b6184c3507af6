#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <variant>
#include <vector>

#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "packages/events/EventContext.hpp"
#include "packages/events/EventDefinition.hpp"
#include "packages/events/QueuedEvent.hpp"
#include "packages/formats/FormatFailure.hpp"
#include "packages/formats/JSONLinesFile.hpp"

namespace marlowgate {

// The local queue of usage events, over one JSON-lines file. Recording builds the queued event on
// the caller's thread, hands it to the observer and leaves the write to the queue's own serial
// queue, so a caller never waits for the disk. The queue answers with the newest `kept` events and
// trims its file back to them once it holds more than `trimAbove`. A file written by a newer
// version is never touched: its events then live in memory for the life of the object.
class Events {
 public:
  // How the file was found when the queue was made.
  struct StartedAfresh {  // unreadable for this reason; replaced by an empty queue
    FormatFailure reason = FormatFailure::notJSON;
    bool operator==(const StartedAfresh&) const = default;
  };
  struct Found {
    bool operator==(const Found&) const = default;
  };
  struct Created {  // there was no file; the first event makes it
    bool operator==(const Created&) const = default;
  };
  struct NewerVersion {  // left untouched; events kept in memory
    bool operator==(const NewerVersion&) const = default;
  };
  using Opening = std::variant<StartedAfresh, Found, Created, NewerVersion>;

  using Date = std::chrono::system_clock::time_point;

  struct Setup {
    std::filesystem::path queueFile;
    base::UUID fileUserID;  // the user id of the file's envelope line
    // These are called on whatever thread records, so they must be safe from any thread.
    std::function<EventContext()> context;
    std::function<bool()> consent;
    std::function<void(const QueuedEvent&)> observer;  // may be empty
    std::function<Date()> clock;
    std::int64_t vocabularyVersion = 0;
    std::function<base::UUID()> makeID = [] { return base::UUID::random(); };
    // The recording zone's offset from UTC at a moment, in seconds east; by default the process's zone.
    std::function<std::int32_t(Date)> offsetSeconds = localOffsetSeconds;
  };

  static constexpr std::int64_t kept = 5000;
  static constexpr std::int64_t trimAbove = kept + 500;
  static constexpr const char* queueLabel = "marlowgate.events.queue";
  // "event-queue", version 2, with the upgrade of version-1 lines.
  static const JSONLinesKind<QueuedEvent>& kind();
  static std::int32_t localOffsetSeconds(Date date);
  // What one event counts against a batch's byte budget: its compact JSON with each "/" escaped.
  static std::int64_t measuredSize(const QueuedEvent& event);

  // Opens the file at once; never fails.
  explicit Events(Setup setup);
  ~Events();  // runs the store steps still waiting
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  const Opening& opening() const { return opening_; }
  bool isWritingToDisk() const { return !std::holds_alternative<NewerVersion>(opening_); }

  template <EventDefinition Event>
  void record(const Event& event) {
    record(event.name(), event.properties());
  }
  void record(EventToken name, const EventProperties& properties);

  // Each of these runs on the queue after every event recorded before it, and waits for it. Never
  // call them from work running on the queue.
  std::vector<QueuedEvent> queued();  // oldest first, at most `kept`
  std::int64_t count();               // from the counter; the file is not read
  // The oldest events, at most `limit`, within `bytes` (each event's measured size plus 1). The
  // first event always goes, whatever its size. Removes nothing.
  std::vector<QueuedEvent> batch(std::int64_t limit, std::int64_t bytes);
  void remove(const std::set<base::UUID>& ids);
  void removeAll();
  void flush();

 private:
  void open();
  void store(const QueuedEvent& event);
  std::vector<QueuedEvent> readQueued();
  bool rewrite(const std::vector<QueuedEvent>& events);

  Setup setup_;
  Opening opening_ = Created{};  // decided once, in the constructor
  // Touched only on the queue:
  std::int64_t eventsInFile_ = 0;
  std::deque<QueuedEvent> memory_;
  base::SerialQueue queue_{queueLabel};  // last: stops before the state it works on goes
};

}  // namespace marlowgate
