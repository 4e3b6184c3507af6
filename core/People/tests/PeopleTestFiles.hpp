#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/People/PeopleHolds.hpp"
#include "core/People/PeopleRecordFiles.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {

// Record files on disk, as the program reads and writes them, with writes that can be made to
// fail for chosen folders and a count of the folder holds taken and released.
class DiskPeopleFiles final : public PeopleRecordFiles {
 public:
  std::optional<Transcript> readTranscript(const Path& folder) override { return transcripts.read(folder); }
  std::optional<RecordingDetails> readDetails(const Path& folder) override { return DetailsStore::read(folder); }
  bool writeTranscript(const Transcript& transcript, const Path& folder) override {
    if (failing.contains(folderKey(folder))) return false;
    ++writes;
    return transcripts.write(transcript, folder, userID).has_value();
  }
  bool writeDetails(const RecordingDetails& details, const Path& folder) override {
    if (failing.contains(folderKey(folder)) || failingDetails.contains(folderKey(folder))) return false;
    ++writes;
    return DetailsStore::write(details, folder, userID).has_value();
  }
  RecordingStore::FolderAccessHold holdAccess(const Path&) override {
    ++held;
    return {[this] { ++released; }};
  }

  base::UUID userID = base::UUID::random();
  base::ManualClock clock;
  base::FileLocks locks;
  OwnWrites ownWrites{clock};
  TranscriptStore transcripts{ownWrites, clock, locks};
  std::set<std::string> failing;         // folders whose every write fails
  std::set<std::string> failingDetails;  // folders whose details cannot be written
  int writes = 0, held = 0, released = 0;
};

}  // namespace tallowmere::testing
