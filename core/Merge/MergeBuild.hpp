#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Merge/RecordMerge.hpp"
#include "core/Merge/VideoJoiner.hpp"
#include "packages/logging/FixedText.hpp"

namespace tallowmere {

// Why a merge did not happen. The word of each is what the failure log line carries.
enum class MergeFailure {
  audio,   // joining an audio track failed
  video,   // joining the screen or camera video failed
  images,  // copying the images failed
  files,   // reading or writing a document, or moving a folder, failed
  store,   // the record store could not take the merged record
};
// The failure's word, as the merge's log lines and its tests name it.
marlowgate::FixedText causeWord(MergeFailure failure);

namespace RecordMerge {

// What the merged folder is built from, besides the sources.
struct BuildInput {
  RecordingDetails details;
  std::optional<Transcript> transcript;
  std::optional<TranscriptionResult> result;
  std::map<base::UUID, base::UUID> imageIDs;  // old image id to new
  base::UUID userID;                          // written into the documents' envelopes
};

// The file name of an image in the merged record: the new id's text and the old name's extension.
std::string imageFileName(const base::UUID& newID, const std::string& oldName);

// Fills the empty folder `into` with the merged record: one joined track per audio source (each
// source exactly its length of frames: a longer track cut, a shorter or missing one padded with
// zero samples), the joined videos, the images under their new names, and the documents.
// `progress` is told 1 to the number of sources once everything but the documents is written.
// On a failure what was written stays; the caller discards the folder.
[[nodiscard]] std::expected<void, MergeFailure> build(const std::vector<Source>& sources,
                                                      const std::filesystem::path& into, const BuildInput& input,
                                                      VideoJoiner& videos,
                                                      const std::function<void(std::int64_t)>& progress);

}  // namespace RecordMerge
}  // namespace tallowmere
