#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/Events/Events.hpp"
#include "packages/events/EventDefinition.hpp"
#include "packages/events/QueuedEvent.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// What the tests compare of a recorded usage event: its name and its properties as the queue
// writes them, so that an event built in a test and one read back from the queue compare alike.
struct SeenEvent {
  std::string name;
  marlowgate::JSONObject properties;

  bool operator==(const SeenEvent&) const = default;
  friend void PrintTo(const SeenEvent& event, std::ostream* out) {
    *out << event.name << marlowgate::JSONValue(event.properties).print(marlowgate::JSONStyle::compact).value_or("");
  }
};

template <marlowgate::EventDefinition Event>
SeenEvent seen(const Event& event) {
  SeenEvent out{std::string(event.name().text()), {}};
  for (const auto& property : event.properties())
    out.properties.insert_or_assign(std::string(property.name.text()), marlowgate::jsonOf(property.value));
  return out;
}

inline SeenEvent seen(const QueuedEvent& event) { return {event.name, event.properties}; }

inline std::vector<SeenEvent> seen(const std::vector<QueuedEvent>& events) {
  std::vector<SeenEvent> out;
  for (const auto& event : events) out.push_back(seen(event));
  return out;
}

}  // namespace tallowmere
