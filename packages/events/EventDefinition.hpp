#pragma once

#include <concepts>

#include "packages/events/EventValue.hpp"

namespace marlowgate {

// A type of usage event: it names itself and lists its properties in order (possibly none). The
// application's own events and the events the maker's applications share are both such types.
template <typename Event>
concept EventDefinition = requires(const Event& event) {
  { event.name() } -> std::convertible_to<EventToken>;
  { event.properties() } -> std::convertible_to<EventProperties>;
};

}  // namespace marlowgate
