#pragma once

#include <optional>

#include "core/Events/RecordingEventWords.hpp"
#include "core/Service/SyncObjectKind.hpp"

namespace tallowmere {

// The usage events' word for the kind of a recording file (sent or downloaded); none for the
// kinds of documents.
std::optional<usage::RecordingKind> recordingKindWord(SyncObjectKind kind);

}  // namespace tallowmere
