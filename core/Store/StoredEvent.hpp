#pragma once

#include <string>

#include "base/UUID.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The content-free part of a usage event that the store keeps: its name, time, installation and
// envelope, and its properties (vocabulary words, counts and yes or no only). The event's own
// id, its offset, the account, the platform and the vocabulary version are dropped.
struct StoredEvent {
  std::string name;
  marlowgate::Timestamp at;
  base::UUID installID;
  std::string appVersion;
  std::string build;
  std::string osVersion;
  std::string machineClass;
  std::string locale;
  std::string configVersion;
  std::string appID;
  marlowgate::JSONObject properties;

  bool operator==(const StoredEvent&) const = default;
};

}  // namespace tallowmere
