#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "packages/events/EventToken.hpp"

namespace marlowgate {

// The value of one property of a usage event: a count, a yes or no, one of the vocabulary's words,
// or an identifier the application made. Nothing else can be carried, so no event holds free text.
class EventValue {
 public:
  using Storage = std::variant<std::int64_t, bool, EventToken, base::UUID>;

  static EventValue count(std::int64_t number) { return EventValue(Storage(std::in_place_index<0>, number)); }
  static EventValue flag(bool yes) { return EventValue(Storage(std::in_place_index<1>, yes)); }
  static EventValue token(EventToken word) { return EventValue(Storage(std::in_place_index<2>, word)); }
  static EventValue uuid(base::UUID id) { return EventValue(Storage(std::in_place_index<3>, id)); }

  const Storage& storage() const { return storage_; }
  const std::int64_t* asCount() const { return std::get_if<0>(&storage_); }
  const bool* asFlag() const { return std::get_if<1>(&storage_); }
  const EventToken* asToken() const { return std::get_if<2>(&storage_); }
  const base::UUID* asUUID() const { return std::get_if<3>(&storage_); }

  bool operator==(const EventValue&) const = default;

 private:
  explicit EventValue(Storage storage) : storage_(storage) {}
  Storage storage_;
};

// One property of an event: its name and its value.
struct EventProperty {
  EventToken name;
  EventValue value;

  bool operator==(const EventProperty&) const = default;
};

using EventProperties = std::vector<EventProperty>;

}  // namespace marlowgate
