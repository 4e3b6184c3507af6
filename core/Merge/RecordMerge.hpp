#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// The documents of a merged record, worked out from the documents of its sources. Nothing here
// reads or writes a file.
//
// A merged record is one time line: the sources in recording order, each starting where the one
// before ended. Every time inside a source's documents (a mark, a cut, a turn, a part, a silence,
// an image's time) moves by the source's offset on that line; every wall-clock moment stays.
namespace RecordMerge {

struct Source {
  RecordingDetails details;
  std::optional<Transcript> transcript;
  std::optional<TranscriptionResult> result;
  std::filesystem::path folder;
};

// The longest source a merge takes: a week, as long as any track this program measures.
inline constexpr double longestSourceSeconds = 7 * 24 * 3600.0;

// Whether a source's length can be laid on the time line: finite, not negative and not absurd.
bool hasUsableLength(const RecordingDetails& details);

// Sorted by start, earliest first; sources with the same start keep their order.
std::vector<Source> ordered(std::vector<Source> sources);
// For sources in the order given: 0, then each the one before plus its length.
std::vector<double> offsets(const std::vector<Source>& sources);
double totalLength(const std::vector<Source>& sources);
// The audio sources any source has a track of, microphone, system, file.
std::vector<RecordingDetails::Source> trackSources(const std::vector<Source>& sources);
// The highest rate of the sources' first track of that audio source; 48000 when none has one.
std::int64_t sampleRate(RecordingDetails::Source audio, const std::vector<Source>& sources);

// None when no source has a result.
std::optional<TranscriptionResult> result(const std::vector<Source>& sources, const base::UUID& id,
                                          const base::UUID& recordingID, const Timestamp& now);
// None when no source has a transcript.
std::optional<Transcript> transcript(const std::vector<Source>& sources, const base::UUID& id,
                                     const base::UUID& recordingID, const base::UUID& resultID, const Timestamp& now);
// At least one source. `imageIDs` maps each old image id to its new one, `imageFileNames` each new
// id to its file name in the merged record.
RecordingDetails details(const std::vector<Source>& sources, const base::UUID& id, const Timestamp& now,
                         const std::map<base::UUID, base::UUID>& imageIDs,
                         const std::map<base::UUID, std::string>& imageFileNames);

}  // namespace RecordMerge
}  // namespace tallowmere
