#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "packages/events/EventDocumentation.hpp"

namespace tallowmere {

// The events the maker's service writes for itself (platform "service"). This application never
// records them; they are described here beside its own.
enum class ServiceEvent {
  accountCreated,
  accountLinked,
  deviceRevoked,
  accountDeleted,
  syncDay,
  accountStorageDay,
  shareCreated,
  shareLinkOpened,
  shareClaimed,
  shareWithdrawn,
  transcriptionServed,
  crashReportReceived
};

const std::array<ServiceEvent, 12>& allServiceEvents();
marlowgate::EventDocumentation documentation(ServiceEvent event);

// The bands of bytes an account stores in all, as the daily sync event writes them.
inline constexpr std::array<const char*, 5> serviceStoredBands{"under_10_mb", "10_to_100_mb", "100_mb_to_1_gb",
                                                               "1_to_10_gb", "over_10_gb"};

}  // namespace tallowmere
