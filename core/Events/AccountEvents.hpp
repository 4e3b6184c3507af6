#pragma once

#include <cstdint>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"

// What usage events tell of the account: signing in and out, sync of records and recording
// files, the recovery key, device approval and deletions held back.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent accountSignedIn();
TallowmereEvent accountSignedOut();
TallowmereEvent accountDeleted(bool localDataDeleted);
TallowmereEvent syncTurnedOn();
TallowmereEvent syncTurnedOff();
TallowmereEvent syncCompleted(std::int64_t sent, std::int64_t received, std::int64_t images,
                              std::int64_t conflictsKept);
TallowmereEvent syncFailed(usage::SyncFailure code);
TallowmereEvent recoveryKeyShown();
TallowmereEvent recoveryKeyReplaced();
TallowmereEvent recordingSent(usage::RecordingKind kind, usage::RecordingSizeBucket size);
TallowmereEvent recordingDownloaded(usage::RecordingKind kind, usage::RecordingSizeBucket size,
                                    usage::DownloadReason reason);
TallowmereEvent downloadedRecordingsRemoved(std::int64_t count, usage::RemovedBy by);
TallowmereEvent recordingsSyncAnswered(bool yes);
TallowmereEvent deviceApprovalRequested();
TallowmereEvent deviceApproved();
TallowmereEvent deviceApprovalShown(usage::ApprovalDeviceKind deviceKind);
TallowmereEvent deviceApprovalAnswered(usage::ApprovalAnswerWord answer);
TallowmereEvent deletionQuestionAnswered(usage::HeldDeletionWord reason, bool moveToTrash, std::int64_t records);

}  // namespace tallowmere::events
