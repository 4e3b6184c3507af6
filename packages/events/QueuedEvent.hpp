#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "packages/events/EventContext.hpp"
#include "packages/events/EventDefinition.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {

class ObjectReader;
class ObjectWriter;

// One recorded usage event, flat: its own id, its moment, the envelope of context facts, the
// vocabulary version, and its properties as JSON. It is one line of the queue file, one element of
// a batch sent to the service and what the record store copies.
struct QueuedEvent {
  base::UUID eventID;  // made where the event happened, so that one sent twice counts once
  std::string name;
  Timestamp at;
  std::optional<std::int64_t> utcOffsetMinutes;  // absent for events queued by the first file version
  base::UUID installID;
  std::optional<base::UUID> accountID;
  std::string platform;
  std::int64_t vocabularyVersion = 0;
  std::string appVersion;
  std::string build;
  std::string osVersion;
  std::string machineClass;
  std::string locale;
  std::string configVersion;
  std::string appID;
  JSONObject properties;

  // The event's name and properties are each read once; a later property of the same name wins.
  template <EventDefinition Event>
  static QueuedEvent make(const Event& event, const base::UUID& id, const Timestamp& at, std::int64_t utcOffsetMinutes,
                          const EventContext& context, std::int64_t vocabularyVersion) {
    return make(event.name(), event.properties(), id, at, utcOffsetMinutes, context, vocabularyVersion);
  }
  static QueuedEvent make(EventToken name, const EventProperties& properties, const base::UUID& id, const Timestamp& at,
                          std::int64_t utcOffsetMinutes, const EventContext& context, std::int64_t vocabularyVersion);

  // The sixteen keys in field order, the last as "properties.*".
  static std::vector<std::string> fieldPaths();

  bool operator==(const QueuedEvent&) const = default;
};

// A property value as a queued event holds it; a uuid in lower-case hexadecimal.
JSONValue jsonOf(const EventValue& value);

void decode(ObjectReader& in, QueuedEvent& event);
void encode(ObjectWriter& out, const QueuedEvent& event);

}  // namespace marlowgate
