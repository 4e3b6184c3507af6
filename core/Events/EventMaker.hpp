#pragma once

#include <utility>

#include "core/Events/TallowmereEvent.hpp"

namespace tallowmere {

// The one way to build an event from its kind and properties, for the event functions of this
// area alone (CaptureEvents.cpp and the rest): every other component calls those functions, so no
// event leaves the vocabulary. An event's constructor asks for a maker, which only `make` can make.
class EventMaker {
 public:
  static TallowmereEvent make(TallowmereEvent::Kind kind, marlowgate::EventProperties properties) {
    return {EventMaker(), kind, std::move(properties)};
  }

 private:
  EventMaker() = default;
};

}  // namespace tallowmere
