#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/People/NewAppearances.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionState.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The speaker and user links of a record, and the people sync of a whole record, on a connection
// inside a transaction the caller holds on the store queue. Failures go back to the caller at
// once. Like the attendee links, these are made to match the record's files and tombstoned when
// they no longer hold; nothing here renames a person or changes an existing person's flags.
struct RecordStoreSpeakers {
  const base::UUID deviceID;              // the store's own, stamped on every write
  NewAppearances* appearances = nullptr;  // as RecordStorePeople's

  // One speaker link for each named voice that speaks at least once: to the live person the name
  // entry names, else to the person of the name's key, found or made. Voices of one key share a
  // person; a voice marked not taking part, unnamed or without turns gets none.
  [[nodiscard]] SQLResult<void> syncSpeakerLinks(SQLiteConnection& db, const base::UUID& recordID,
                                                 const Transcript& transcript, const marlowgate::Timestamp& at) const;

  // Makes the record's live speaker links exactly the wanted ones (voice id to person id):
  // matching links stay, every other speaker link of the record is tombstoned.
  [[nodiscard]] SQLResult<void> applySpeakerLinks(SQLiteConnection& db, const base::UUID& recordID,
                                                  const std::map<base::UUID, base::UUID>& wanted,
                                                  const marlowgate::Timestamp& at) const;

  // Attendees, then speakers, then the user and the user link, then the user-name marks. The
  // user is made when the transcription found the user speaking and the store has none. A user
  // link, once made, is never removed here.
  [[nodiscard]] SQLResult<void> syncLinks(SQLiteConnection& db, const RecordRow& row, const RecordingDetails& details,
                                          const std::optional<TranscriptionState>& state,
                                          const std::optional<SavedTranscript>& old, std::string_view userName,
                                          const marlowgate::Timestamp& at) const;
};

}  // namespace tallowmere
