#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/SyncObjectKind.hpp"

namespace tallowmere {

struct RecordingDetails;

// The fixed names of a record's recording files. Every computer of the account derives the same
// file id from the same record, kind and name, which is how a file sent by one is known by another.
namespace RecordingFileNames {

struct File {
  SyncObjectKind kind = SyncObjectKind::audio;
  std::string fileName;
  bool operator==(const File&) const = default;
};

// The files the details promise: one ".caf" per audio source in order, then "screen.mp4" and
// "camera.mp4" while their movies are kept.
std::vector<File> of(const RecordingDetails& details);
// Every name a file of the kind can have; empty for the document kinds.
std::vector<std::string> candidates(SyncObjectKind kind);
// The name whose derived id is `fileID`, or none.
std::optional<std::string> name(const base::UUID& fileID, const base::UUID& recordID, SyncObjectKind kind);

}  // namespace RecordingFileNames

}  // namespace tallowmere
