#pragma once

#include <cstdint>
#include <filesystem>

#include "core/Transcript/TranscriptionResult.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"
#include "core/Transcription/OpenAIModels.hpp"

namespace tallowmere {

// The service labels the speakers of each part on its own. To carry a speaker across the parts of
// a track, a short clip of each voice is cut, and after the first answered part of a track a few
// voices become the track's references ("Speaker 1", "Speaker 2", …), sent with every later
// request of that track. Both steps run inside the change that stores an answer, so they hold the
// result store's lock while they read the track and write clips.
namespace ReferenceClips {

// Cuts a clip for each voice of `source` heard in part `index` that is not a reference yet, when
// the part gives a better window than the clip the voice has. A replaced clip's file is removed.
// A failed cut leaves the voice as it was. Never fails.
void cutClips(TranscriptionResult& result, RecordingSource source, std::int64_t index,
              const AudioParts::TrackFile& track, const std::filesystem::path& voicesFolder, const OpenAIModels& models,
              const Timestamp& at);

// Makes the voices of `source` with a clip that spoke most (equal times keep their order) the
// track's references, at most `models.maxReferences` of them, named "Speaker 1", "Speaker 2", …;
// a voice the route labelled in that form itself keeps its label, and no other takes it.
void chooseReferences(TranscriptionResult& result, RecordingSource source, const OpenAIModels& models);

// Whether the answer just stored for `source` is the moment to choose its references: the track
// had none before it, exactly one of its parts is done, and one is still waiting to be sent.
bool choosesReferencesNow(const TranscriptionResult& result, RecordingSource source, bool hadReferences);

// The length of a clip cut by this process, in seconds; forgotten at every launch.
std::optional<double> knownLength(const std::string& clipName);

}  // namespace ReferenceClips

}  // namespace tallowmere
