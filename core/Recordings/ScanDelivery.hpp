#pragma once

#include <functional>

namespace tallowmere {

struct RecordingScan;

// Hands a finished scan of the recordings folders to whoever asked for it.
using ScanDelivery = std::function<void(const RecordingScan&)>;

}  // namespace tallowmere
