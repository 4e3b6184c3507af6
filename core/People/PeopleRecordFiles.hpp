#pragma once

#include <filesystem>
#include <optional>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

// The record files people acts read and write, on the file-writer queue only. A write tells the
// record store what was written and logs its own failure.
class PeopleRecordFiles {
 public:
  using Path = std::filesystem::path;
  virtual ~PeopleRecordFiles() = default;

  // Absent when missing or unreadable.
  virtual std::optional<Transcript> readTranscript(const Path& folder) = 0;
  virtual std::optional<RecordingDetails> readDetails(const Path& folder) = 0;
  virtual bool writeTranscript(const Transcript& transcript, const Path& folder) = 0;
  virtual bool writeDetails(const RecordingDetails& details, const Path& folder) = 0;
  virtual RecordingStore::FolderAccessHold holdAccess(const Path& folder) = 0;
};

}  // namespace tallowmere
