#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

// A camera as the platform lists it; identified by `id`.
struct CameraDevice {
  std::string id;    // the platform's unique, lasting id of the camera
  std::string name;  // the name shown to the person
  CameraKind kind = CameraKind::external;
  bool isInUse = false;  // another program uses the camera now
  bool operator==(const CameraDevice&) const = default;
};

// The camera a running camera source records from and the size of its frames.
struct CameraFormat {
  CameraDevice device;
  int width = 0;
  int height = 0;
  bool operator==(const CameraFormat&) const = default;
};

// What a running camera source reports.
struct CameraEvent {
  // Another program took the camera (true) or gave it back (false).
  struct InUse {
    bool inUse = false;
    bool operator==(const InUse&) const = default;
  };
  struct Failed {
    std::int32_t status = -1;
    bool operator==(const Failed&) const = default;
  };
  struct PermissionRevoked {
    bool operator==(const PermissionRevoked&) const = default;
  };
  // The camera went away.
  struct Lost {
    bool operator==(const Lost&) const = default;
  };

  std::variant<InUse, Failed, PermissionRevoked, Lost> value;
  bool operator==(const CameraEvent&) const = default;
};

}  // namespace tallowmere
