#pragma once

#include "packages/events/EventContext.hpp"
#include "packages/events/Events.hpp"
#include "packages/events/QueuedEvent.hpp"
#include "packages/events/SharedEvent.hpp"

namespace tallowmere {

// The application records through the maker's queue: "event-queue.jsonl" in the data folder,
// every event stamped with the environment's context.
using marlowgate::EventContext;
using marlowgate::Events;
using marlowgate::QueuedEvent;
using marlowgate::SharedEvent;

}  // namespace tallowmere
