#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/Clock.hpp"
#include "base/Locked.hpp"
#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Store/Folders/RecordFileChange.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

class OwnWrites;
class TranscriptStore;
struct SyncBatch;

// Brings one record's row up to date right after the program writes one of its files, without
// waiting for a folder scan: details keep the row, attendee links, images and received columns in
// step; a working result moves the transcription state; a named transcript also replaces the
// record's full-text entries. A title or attendee change of a record with a Markdown copy, and
// every transcript write, is handed to the store's edit handler.
class RecordFileApplier final {
 public:
  using FileChange = RecordFileChange;

  RecordFileApplier(std::shared_ptr<RecordStore> store, OwnWrites& ownWrites, std::shared_ptr<const base::Clock> clock,
                    const TranscriptStore& transcripts);
  // Waits for the work it queued; not from the store queue.
  ~RecordFileApplier();

  // From any thread, right after the write: notes the write as the program's own and queues its
  // application. Details written again before the queue reaches the first are applied once, newest.
  void recordFileWritten(FileChange change, std::optional<RecordStore::Edit> edit);
  // The same without noting or folding; waits until the file is applied. Not from the store queue.
  void applyFileWritten(const FileChange& change, std::optional<RecordStore::Edit> edit);

  // A page of received rows: their states, their files applied to the rows and the cursor, in one
  // transaction of the store, so that a failure leaves none of it. Waits; not from the store queue.
  RecordStore::Outcome applySyncBatch(const SyncBatch& batch, const marlowgate::Timestamp& writeTime);

  // A recording was discarded: drops its details still waiting to be applied (so that they cannot
  // bring the row back afterwards), then tombstones its row. Waits; not from the store queue.
  RecordStore::Outcome recordDiscarded(const base::UUID& recordID, const marlowgate::Timestamp& moment);

  // "id:name" of the present attendees, one a line: equal texts, equal attendee lists.
  static std::string attendeeSignature(const RecordingDetails& details);

 private:
  // The attendee signature of every record whose links a transaction made, kept once it commits.
  using Signatures = std::map<base::UUID, std::string>;
  void applyOnQueue(const FileChange& change, std::optional<RecordStore::Edit> edit);
  SQLResult<bool> applyInside(SQLiteConnection& db, const FileChange& change, std::optional<RecordStore::Edit> edit,
                              Signatures& linked);
  void keepSignatures(const Signatures& linked);

  std::shared_ptr<RecordStore> store_;
  OwnWrites& ownWrites_;
  std::shared_ptr<const base::Clock> clock_;
  const TranscriptStore& transcripts_;
  base::Locked<std::map<base::UUID, FileChange>> pendingDetails_;
  std::map<base::UUID, std::string> syncedAttendees_;  // only on the store queue
};

}  // namespace tallowmere
