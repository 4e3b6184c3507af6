/*
 * Builds the usage events about the account, sync and device approval. Each function passes its
 * Kind and a list of named values to EventMaker::make and returns the result; an event with
 * nothing to add passes an empty list. Values are wrapped as flags, counts or tokens, and the
 * functions keep no state and take no free text, so what an event can carry is fixed by the
 * parameter types.
 */
#include "core/Events/AccountEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventToken;
using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

TallowmereEvent accountSignedIn() { return EventMaker::make(Kind::accountSignedIn, {}); }

TallowmereEvent accountSignedOut() { return EventMaker::make(Kind::accountSignedOut, {}); }

// The flag travels as a boolean value, unlike the yes-or-no answers further down, which are turned
// into words.
TallowmereEvent accountDeleted(bool localDataDeleted) {
  return EventMaker::make(Kind::accountDeleted, {{"localDataDeleted", EventValue::flag(localDataDeleted)}});
}

TallowmereEvent syncTurnedOn() { return EventMaker::make(Kind::syncTurnedOn, {}); }

TallowmereEvent syncTurnedOff() { return EventMaker::make(Kind::syncTurnedOff, {}); }

// The four numbers share one type, so swapped arguments compile; only their position here decides
// which key each one is sent under.
TallowmereEvent syncCompleted(std::int64_t sent, std::int64_t received, std::int64_t images,
                              std::int64_t conflictsKept) {
  return EventMaker::make(Kind::syncCompleted, {{"sent", EventValue::count(sent)},
                                                {"received", EventValue::count(received)},
                                                {"images", EventValue::count(images)},
                                                {"conflictsKept", EventValue::count(conflictsKept)}});
}

TallowmereEvent syncFailed(usage::SyncFailure code) {
  // The failure code takes its word from usage::error, which is turned into a literal and then a
  // token, whereas the other enumerated values here go through usage::token.
  return EventMaker::make(Kind::syncFailed, {{"code", EventValue::token(EventToken(literal(usage::error(code))))}});
}

TallowmereEvent recoveryKeyShown() { return EventMaker::make(Kind::recoveryKeyShown, {}); }

TallowmereEvent recoveryKeyReplaced() { return EventMaker::make(Kind::recoveryKeyReplaced, {}); }

// Takes a size bucket, not a number of bytes, so the caller has to choose the bucket first and the
// exact size never reaches the event.
TallowmereEvent recordingSent(usage::RecordingKind kind, usage::RecordingSizeBucket size) {
  return EventMaker::make(Kind::recordingSent, {{"kind", EventValue::token(usage::token(kind))},
                                                {"sizeBucket", EventValue::token(usage::token(size))}});
}

TallowmereEvent recordingDownloaded(usage::RecordingKind kind, usage::RecordingSizeBucket size,
                                    usage::DownloadReason reason) {
  return EventMaker::make(Kind::recordingDownloaded, {{"kind", EventValue::token(usage::token(kind))},
                                                      {"sizeBucket", EventValue::token(usage::token(size))},
                                                      {"reason", EventValue::token(usage::token(reason))}});
}

// The count is passed on as given; zero is not filtered out here, so a caller that wants no event
// for an empty removal must not call this.
TallowmereEvent downloadedRecordingsRemoved(std::int64_t count, usage::RemovedBy by) {
  return EventMaker::make(Kind::downloadedRecordingsRemoved,
                          {{"count", EventValue::count(count)}, {"by", EventValue::token(usage::token(by))}});
}

// The answer is sent as the word "yes" or "no", not as a flag.
TallowmereEvent recordingsSyncAnswered(bool yes) {
  return EventMaker::make(Kind::recordingsSyncAnswered,
                          {{"answer", EventValue::token(yes ? EventToken("yes") : EventToken("no"))}});
}

TallowmereEvent deviceApprovalRequested() { return EventMaker::make(Kind::deviceApprovalRequested, {}); }

TallowmereEvent deviceApproved() { return EventMaker::make(Kind::deviceApproved, {}); }

TallowmereEvent deviceApprovalShown(usage::ApprovalDeviceKind deviceKind) {
  return EventMaker::make(Kind::deviceApprovalShown, {{"deviceKind", EventValue::token(usage::token(deviceKind))}});
}

TallowmereEvent deviceApprovalAnswered(usage::ApprovalAnswerWord answer) {
  return EventMaker::make(Kind::deviceApprovalAnswered, {{"answer", EventValue::token(usage::token(answer))}});
}

// The boolean becomes a word that names the person's choice: with moveToTrash false and 12 records
// the event carries answer "keep" and records 12, with true it carries "trash".
TallowmereEvent deletionQuestionAnswered(usage::HeldDeletionWord reason, bool moveToTrash, std::int64_t records) {
  return EventMaker::make(Kind::deletionQuestionAnswered,
                          {{"reason", EventValue::token(usage::token(reason))},
                           {"answer", EventValue::token(moveToTrash ? EventToken("trash") : EventToken("keep"))},
                           {"records", EventValue::count(records)}});
}

}  // namespace tallowmere::events
