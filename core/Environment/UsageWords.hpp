#pragma once

#include <optional>

#include "core/Capture/ScreenQuality.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"

namespace tallowmere::usage {

// The words of the types that live above the events area, as usage events write them.
EngineWord word(TranscriptionEngine engine);
ScreenQualityWord word(ScreenQuality quality);
ShareViaWord word(ShareSentVia via);
ShareKindWord word(ShareKind kind);
HeldDeletionWord word(HeldDeletion::Reason reason);
ReportStatusWord word(ReportStatus status);
// The recording kind of a synced object; none for what is not a recording file.
std::optional<RecordingKind> recordingKind(SyncObjectKind kind);

}  // namespace tallowmere::usage
