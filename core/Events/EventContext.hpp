#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// What every queued usage event is stamped with.
struct EventContext {
  std::string appID;
  std::string appVersion;
  std::string build;
  std::string osVersion;
  std::string machineClass;
  std::string locale;
  base::UUID installID;
  std::optional<base::UUID> accountID;
  std::string platform;
  std::string configVersion;

  bool operator==(const EventContext&) const = default;
};

}  // namespace tallowmere
