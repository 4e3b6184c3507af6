#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Recordings/FoundRecording.hpp"
#include "core/Recordings/WatchedFolder.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

// What one walk of every recordings folder found.
struct RecordingScan {
  std::vector<FoundRecording> recordings;  // newest first
  // For every readable, finished recording.
  std::map<base::UUID, TranscriptionState> states;
  std::int64_t foldersLookedIn = 0;
  std::int64_t foldersUnreachable = 0;
  std::int64_t recovered = 0;
  std::vector<WatchedFolder> lookedIn;
  std::optional<std::int64_t> holdCount;
  // For every readable recording, the active one included: whether all its audio files exist.
  std::map<base::UUID, bool> audioPresent;
  std::map<base::UUID, SavedTranscript> oldRecords;
  // For every readable recording, its folder's stamp, taken before its documents were read.
  std::map<base::UUID, std::string> stamps;
  // For the recordings whose documents' contents the scan looked at (`FolderStamp::contents`),
  // taken with the stamp: those the scan read, and those whose stamp was not the known one.
  std::map<base::UUID, std::string> contents;
  // The finished recordings whose stamp was the known one, or whose contents were: neither
  // `states` nor `oldRecords` has them.
  std::set<base::UUID> unchanged;
  // Those of `unchanged` known by their contents alone (a folder copied or moved elsewhere):
  // their stamp is new.
  std::set<base::UUID> sameContents;
  // The finished recordings whose documents a scan that left them unread would have read (see
  // `RecordingStore::Documents`): neither `states` nor `oldRecords` has them.
  std::set<base::UUID> unread;

  // The present attendees' names, once each by their comparison key, newest recording first.
  std::vector<std::string> attendeeNames() const;
  // Finished transcripts held back until their voices are named.
  std::int64_t heldTranscripts() const;
  bool operator==(const RecordingScan&) const = default;
};

}  // namespace tallowmere
