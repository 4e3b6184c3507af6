#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"

// What usage events tell of the library: records opened, edited, merged, deleted, exported and
// copied; naming voices and speakers; people and series; images, stills and the video pane.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left);
TallowmereEvent recordingDeleted(std::int64_t count);
TallowmereEvent speakerNamed(usage::NamingMethod method);
TallowmereEvent markdownCopyWritten(usage::CopyReason reason, usage::CopyOutcome outcome);
TallowmereEvent turnReassigned(usage::ReassignTarget to, bool voiceMade);
TallowmereEvent transcriptJumped(usage::JumpSource from);
TallowmereEvent exportStopped(usage::ExportStopReason reason, std::int64_t records);
TallowmereEvent videoPaneToggled(bool shown);
TallowmereEvent speakersReset(std::int64_t before, std::int64_t after);
TallowmereEvent imageOpened(usage::ImageKind kind);
TallowmereEvent imageAdded(usage::ImageAdding how, usage::ImageKind kind);
TallowmereEvent imageRemoved(usage::ImageKind kind);
TallowmereEvent stillSaved(std::int64_t count);
TallowmereEvent screenRecordingRemoved(usage::LengthBucket length, usage::SizeBucket size);
TallowmereEvent cameraRecordingRemoved();
TallowmereEvent dayHeadingsChanged(bool on);
TallowmereEvent videoPaneResized(std::int64_t percent);
TallowmereEvent turnsSelected(std::int64_t count);
TallowmereEvent transcriptCopied(usage::CopyScope scope, std::int64_t turns);
TallowmereEvent peopleScreenOpened();
TallowmereEvent seriesScreenOpened();
TallowmereEvent personDeleted(std::int64_t records, bool hadVoice);
TallowmereEvent personMerged(std::int64_t records, usage::PersonMergeSource from);
TallowmereEvent recordEdited(usage::EditedField field);
TallowmereEvent recordsMerged(std::int64_t count, usage::LengthBucket length);
TallowmereEvent recordOpened(usage::OpenSource from, const base::UUID& recordID);

}  // namespace tallowmere::events
