#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "packages/events/EventDocumentation.hpp"

namespace tallowmere {

// The events the maker's web app sends (platform "web", no install id). This application never
// records them; they are described here so that the one vocabulary the service receives is
// documented in one place.
enum class WebEvent {
  webSignedIn,
  webRecordOpened,
  termsAccepted,
  usageReportingTurnedOff,
  shareClaimed,
  standingShareAgreed,
  myReportsOpened,
  reportPageOpened,
  reportMessageAdded,
  reportWithdrawn
};

const std::array<WebEvent, 10>& allWebEvents();
marlowgate::EventDocumentation documentation(WebEvent event);

}  // namespace tallowmere
