#pragma once

#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Store/PersonRow.hpp"
#include "core/Store/RecordRow.hpp"
#include "core/Store/SQLiteConnection.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The full-text index of what was said: one `turnIndex` entry per line of a record's transcript,
// the lines joined as the Markdown copy joins them. A record's entries are always replaced whole,
// and `records.indexedAt` says from which transcript (by its update time) they were built.
struct RecordStoreIndex {
  // One entry before it is stored.
  struct Turn {
    double start = 0;     // where the line starts, in recording time
    std::string speaker;  // a person's id, or "voice:" and the voice's number
    std::string text;     // what is said
    bool operator==(const Turn&) const = default;
  };

  // The transcript's spoken lines, in reading order. `people` are the live people as the store
  // lists them; they decide the speaker keys. Touches no store state.
  static std::vector<Turn> turns(const Transcript& transcript, const std::vector<RecordingDetails::Cut>& cuts,
                                 double length, const std::vector<PersonRow>& people);

  // Inside the caller's transaction: removes the record's entries, writes `entries` and stamps
  // `indexedAt` with the transcript's update time (an empty list too).
  static SQLResult<void> replace(SQLiteConnection& db, const base::UUID& recordID, const std::vector<Turn>& entries,
                                 const marlowgate::Timestamp& transcriptUpdatedAt);

  // The same, for entries built some time before they are written (the index work queued after a
  // reconciliation): when the record's entries already come from a transcript at least as new,
  // nothing is written and the answer is false.
  static SQLResult<bool> replaceUnlessNewer(SQLiteConnection& db, const base::UUID& recordID,
                                            const std::vector<Turn>& entries,
                                            const marlowgate::Timestamp& transcriptUpdatedAt);

  // A record with a transcript whose entries are missing or built from an older one; moments
  // compared to the millisecond, offsets aside.
  static bool needsEntries(const RecordRow& row);
};

}  // namespace tallowmere
