#pragma once

#include <utility>

#include "core/Events/TallowmereEvent.hpp"

namespace tallowmere {

// The one way to build an event from its kind and properties, for the event functions of this
// area alone (CaptureEvents.cpp and the rest): every other component calls those functions, so no
// event leaves the vocabulary.
struct EventMaker {
  static TallowmereEvent make(TallowmereEvent::Kind kind, marlowgate::EventProperties properties) {
    return {kind, std::move(properties)};
  }
};

}  // namespace tallowmere
