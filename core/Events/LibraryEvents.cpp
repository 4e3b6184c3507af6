/*
 * Builds the library's usage events, one function per kind. Each wraps its arguments as typed
 * values, a count, flag, token or UUID, under literal property names and hands them with the kind
 * to EventMaker::make. Nothing is recorded here: the function returns the event, and the caller
 * has to pass it on. Property names are independent of parameter names, so renaming a parameter
 * leaves the event unchanged, while editing a literal changes what is sent.
 */
#include "core/Events/LibraryEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

// All three arguments are plain integers, so a call with two of them swapped still compiles; keep
// to the order named, remembered, left.
TallowmereEvent voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left) {
  return EventMaker::make(Kind::voicesNamed, {{"named", EventValue::count(named)},
                                              {"remembered", EventValue::count(remembered)},
                                              {"left", EventValue::count(left)}});
}

TallowmereEvent recordingDeleted(std::int64_t count) {
  return EventMaker::make(Kind::recordingDeleted, {{"count", EventValue::count(count)}});
}

// Two different functions called token work here: usage::token turns the enum case into its word's
// token, and EventValue::token wraps that as a property value. The other enum arguments in this
// file take the same path.
TallowmereEvent speakerNamed(usage::NamingMethod method) {
  return EventMaker::make(Kind::speakerNamed, {{"method", EventValue::token(usage::token(method))}});
}

TallowmereEvent markdownCopyWritten(usage::CopyReason reason, usage::CopyOutcome outcome) {
  return EventMaker::make(Kind::markdownCopyWritten, {{"reason", EventValue::token(usage::token(reason))},
                                                      {"outcome", EventValue::token(usage::token(outcome))}});
}

// The key "voice_made" is in snake case, whereas personDeleted uses "hadVoice"; take each spelling
// as it stands when searching for or reading these properties.
TallowmereEvent turnReassigned(usage::ReassignTarget to, bool voiceMade) {
  return EventMaker::make(Kind::turnReassigned,
                          {{"to", EventValue::token(usage::token(to))}, {"voice_made", EventValue::flag(voiceMade)}});
}

TallowmereEvent transcriptJumped(usage::JumpSource from) {
  return EventMaker::make(Kind::transcriptJumped, {{"from", EventValue::token(usage::token(from))}});
}

// The reason separates a lack of space and a cancellation from other failures, and the number of
// records goes with it whatever the reason.
TallowmereEvent exportStopped(usage::ExportStopReason reason, std::int64_t records) {
  return EventMaker::make(Kind::exportStopped, {{"reason", EventValue::token(usage::token(reason))},
                                                {"records", EventValue::count(records)}});
}

TallowmereEvent videoPaneToggled(bool shown) {
  return EventMaker::make(Kind::videoPaneToggled, {{"shown", EventValue::flag(shown)}});
}

// Both counts are sent rather than their difference, so 5 before and 2 after stays distinct from 4
// and 1.
TallowmereEvent speakersReset(std::int64_t before, std::int64_t after) {
  return EventMaker::make(Kind::speakersReset,
                          {{"before", EventValue::count(before)}, {"after", EventValue::count(after)}});
}

TallowmereEvent imageOpened(usage::ImageKind kind) {
  return EventMaker::make(Kind::imageOpened, {{"kind", EventValue::token(usage::token(kind))}});
}

TallowmereEvent imageAdded(usage::ImageAdding how, usage::ImageKind kind) {
  return EventMaker::make(Kind::imageAdded, {{"how", EventValue::token(usage::token(how))},
                                             {"kind", EventValue::token(usage::token(kind))}});
}

TallowmereEvent imageRemoved(usage::ImageKind kind) {
  return EventMaker::make(Kind::imageRemoved, {{"kind", EventValue::token(usage::token(kind))}});
}

TallowmereEvent stillSaved(std::int64_t count) {
  return EventMaker::make(Kind::stillSaved, {{"count", EventValue::count(count)}});
}

// Takes buckets, not raw figures: the caller first runs the seconds through usage::lengthBucket
// and the bytes through usage::sizeBucket, so the exact length and size never reach the event.
TallowmereEvent screenRecordingRemoved(usage::LengthBucket length, usage::SizeBucket size) {
  return EventMaker::make(Kind::screenRecordingRemoved, {{"length", EventValue::token(usage::token(length))},
                                                         {"size", EventValue::token(usage::token(size))}});
}

// Empty braces mean an event without properties; unlike the screen recording's event, this one
// tells neither length nor size.
TallowmereEvent cameraRecordingRemoved() { return EventMaker::make(Kind::cameraRecordingRemoved, {}); }

TallowmereEvent dayHeadingsChanged(bool on) {
  return EventMaker::make(Kind::dayHeadingsChanged, {{"on", EventValue::flag(on)}});
}

// The percentage is sent as given, with no rounding or range check here, so the caller has to
// supply a whole number.
TallowmereEvent videoPaneResized(std::int64_t percent) {
  return EventMaker::make(Kind::videoPaneResized, {{"percent", EventValue::count(percent)}});
}

TallowmereEvent turnsSelected(std::int64_t count) {
  return EventMaker::make(Kind::turnsSelected, {{"count", EventValue::count(count)}});
}

TallowmereEvent transcriptCopied(usage::CopyScope scope, std::int64_t turns) {
  return EventMaker::make(Kind::transcriptCopied,
                          {{"scope", EventValue::token(usage::token(scope))}, {"turns", EventValue::count(turns)}});
}

TallowmereEvent peopleScreenOpened() { return EventMaker::make(Kind::peopleScreenOpened, {}); }

TallowmereEvent seriesScreenOpened() { return EventMaker::make(Kind::seriesScreenOpened, {}); }

TallowmereEvent personDeleted(std::int64_t records, bool hadVoice) {
  return EventMaker::make(Kind::personDeleted,
                          {{"records", EventValue::count(records)}, {"hadVoice", EventValue::flag(hadVoice)}});
}

TallowmereEvent personMerged(std::int64_t records, usage::PersonMergeSource from) {
  return EventMaker::make(Kind::personMerged,
                          {{"records", EventValue::count(records)}, {"from", EventValue::token(usage::token(from))}});
}

TallowmereEvent recordEdited(usage::EditedField field) {
  return EventMaker::make(Kind::recordEdited, {{"field", EventValue::token(usage::token(field))}});
}

// The count is exact but the length is a bucket, so merging 3 records into 50 minutes sends 3 and
// "30_to_60_min".
TallowmereEvent recordsMerged(std::int64_t count, usage::LengthBucket length) {
  return EventMaker::make(Kind::recordsMerged,
                          {{"count", EventValue::count(count)}, {"length", EventValue::token(usage::token(length))}});
}

// The one event in this file that identifies a particular record; the others carry counts, flags
// and words.
TallowmereEvent recordOpened(usage::OpenSource from, const base::UUID& recordID) {
  return EventMaker::make(Kind::recordOpened,
                          {{"from", EventValue::token(usage::token(from))}, {"recordID", EventValue::uuid(recordID)}});
}

}  // namespace tallowmere::events
