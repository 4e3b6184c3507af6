#include "core/Service/SyncObjects.hpp"

namespace tallowmere {

base::UUID SyncObjectRow::serviceDeviceID() {
  static const base::UUID device = *base::UUID::fromText("00000000-0000-4000-8000-000000000001");
  return device;
}

}  // namespace tallowmere
