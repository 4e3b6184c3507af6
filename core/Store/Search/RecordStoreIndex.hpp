#pragma once

#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Search/IndexTurn.hpp"
#include "core/Store/Search/RecordWordsRow.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The full-text index of what was said: one `turns` line (indexed by `turnIndex`) per line of a record's transcript,
// the lines joined as the Markdown copy joins them. A record's entries are always replaced whole,
// and `records.indexedAt` says from which transcript (by its update time) they were built. Where
// the entries sit, and so the order search finds them in, is `TurnIndexKeys`'.
struct RecordStoreIndex {
  using Turn = IndexTurn;

  // The transcript's spoken lines, in reading order. `people` are the live people as the store
  // lists them; they decide the speaker keys. Touches no store state.
  static std::vector<Turn> turns(const Transcript& transcript, const std::vector<RecordingDetails::Cut>& cuts,
                                 double length, const std::vector<PersonRow>& people);
  // The same in two steps: laying the lines out (most of the work, which needs nothing of the
  // store and so is done on the threads that read a first launch's documents), then naming each
  // line's speaker from the people.
  struct SpokenLine {
    double start = 0;
    base::UUID voiceID;
    std::string text;
    bool operator==(const SpokenLine&) const = default;
  };
  static std::vector<SpokenLine> spokenLines(const Transcript& transcript,
                                             const std::vector<RecordingDetails::Cut>& cuts, double length);
  static std::vector<Turn> turns(const Transcript& transcript, std::vector<SpokenLine> lines,
                                 const std::vector<PersonRow>& people);
  // Of the live people, those `turns` can name for this transcript (the people its names choose,
  // those of its names' keys, the user), in the store's order: `turns` answers the same with them
  // as with every live person, and reading them costs the same in a library of any size.
  [[nodiscard]] static SQLResult<std::vector<PersonRow>> peopleFor(SQLiteConnection& db, const Transcript& transcript);

  // Inside the caller's transaction: removes the record's entries, writes `entries` and stamps
  // `indexedAt` with the transcript's update time (an empty list too). A record the store has no
  // row for gets no entries: nothing could find them.
  // With `leavingNewLinesWaiting`, the lines of a record that had none wait for `writeWaiting`
  // (TurnIndexKeys::leavesNewLinesWaiting): a first launch writes a batch of records' lines at once.
  [[nodiscard]] static SQLResult<void> replace(SQLiteConnection& db, const base::UUID& recordID,
                                               const std::vector<Turn>& entries,
                                               const marlowgate::Timestamp& transcriptUpdatedAt,
                                               bool leavingNewLinesWaiting = false,
                                               const RecordWords::Row* row = nullptr);
  // Writes the lines `replace` left waiting; the caller's transaction must not end before.
  [[nodiscard]] static SQLResult<void> writeWaiting(SQLiteConnection& db);

  // How much the full-text tables gather in memory before writing it out as a segment of its own
  // (FTS5's "hashsize"): FTS5's own megabyte, or while a whole library is written in batches, more
  // than a batch's words, so that each batch leaves one segment a table to merge, not a dozen.
  static constexpr std::int64_t gatheredBytes = std::int64_t{1} << 20;
  static constexpr std::int64_t gatheredBytesOfALibrary = std::int64_t{64} << 20;
  [[nodiscard]] static SQLResult<void> gatherUpTo(SQLiteConnection& db, std::int64_t bytes);

  // While a whole library goes in, the full-text tables leave the segments its batches write
  // unmerged (FTS5's "automerge" off, its "crisismerge" far off): merging them as they piled up
  // rewrote the library's words a few times over before the last record was listed. The merges
  // held back are done afterwards, a step at a time (`mergeHeldStep`), and then the tables merge
  // as they write again. The settings live in the file, so a launch that ends first leaves the
  // merging to the next one.
  static constexpr std::int64_t mergedSegmentsAtOnce = 4;  // FTS5's own "automerge"
  static constexpr std::int64_t crisisSegments = 16;       // FTS5's own "crisismerge"
  static constexpr std::int64_t crisisSegmentsWhileHeld = 256;
  [[nodiscard]] static SQLResult<void> holdMerges(SQLiteConnection& db);
  [[nodiscard]] static SQLResult<bool> mergesHeld(SQLiteConnection& db);
  // Writes about `pages` pages of the held merging; answers whether any is left. Once none is, the
  // tables are set back to merging as they write (and the answer is false). Nothing to do when no
  // merges are held.
  [[nodiscard]] static SQLResult<bool> mergeHeldStep(SQLiteConnection& db, std::int64_t pages);

  // The same, for entries built some time before they are written (the index work queued after a
  // reconciliation): when the record's entries already come from a transcript at least as new,
  // nothing is written and the answer is false.
  [[nodiscard]] static SQLResult<bool> replaceUnlessNewer(SQLiteConnection& db, const base::UUID& recordID,
                                                          const std::vector<Turn>& entries,
                                                          const marlowgate::Timestamp& transcriptUpdatedAt);

  // A record with a transcript whose entries are missing or built from an older one; moments
  // compared to the millisecond, offsets aside.
  static bool needsEntries(const RecordRow& row);
};

}  // namespace tallowmere
