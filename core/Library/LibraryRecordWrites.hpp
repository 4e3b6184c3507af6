#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

// How the library changes records: the record-file writer queue, the writes it hands to the
// record store, the named transcripts and the Markdown copies' places. Main thread only, unless
// a member says otherwise.
class LibraryRecordWrites {
 public:
  virtual ~LibraryRecordWrites() = default;

  // Runs `work` on the queue on which every read-modify-write of a record file runs, and returns
  // once it ran: after every write queued before it, and before any queued after. Never waits for
  // a folder scan.
  virtual void onFileWriter(std::function<void()> work) = 0;
  // Queues `work` on that same queue and returns at once.
  virtual void queueOnFileWriter(std::function<void()> work) = 0;
  // Hands details the library wrote to the record store; returns at once.
  virtual void detailsWritten(const RecordingDetails& details, const std::filesystem::path& folder) = 0;
  // Sets a record's title in the store and waits for it; false when the write failed. Only
  // called while the store is there (`LibraryStoreReads::hasRecordStore`).
  virtual bool setTitle(const std::string& title, const base::UUID& recordID, const Timestamp& moment) = 0;
  // Marks a record deleted in the store and waits for it; false when the write failed. Only
  // called while the store is there.
  virtual bool tombstone(const base::UUID& recordID, const Timestamp& moment) = 0;
  // Stamps a downloaded copy as played at that moment; waits for the store.
  virtual void markPlayed(const base::UUID& fileID, const Timestamp& moment) = 0;

  // Writes a record's named transcript into its folder at once; called on the file-writer queue.
  // False when the write failed.
  virtual bool writeTranscript(const Transcript& transcript, const std::filesystem::path& folder) = 0;
  // Hands a named transcript the library wrote to the record store (its row, the speaker links
  // of its people and its search entries); from any thread, returns at once.
  virtual void transcriptWritten(const Transcript& transcript, const std::filesystem::path& folder,
                                 std::optional<RecordStore::Edit> edit) = 0;
  // Every voice of the record has been named: its transcript is final.
  virtual void transcriptFinal(const base::UUID& recordID) = 0;

  // Where the record's Markdown copy lies and the name of its folder, as far as they are known.
  virtual std::optional<std::filesystem::path> copyLocation(const RecordRow& row) const = 0;
  virtual std::optional<std::string> copyFolderName(const RecordRow& row) const = 0;
};

}  // namespace tallowmere
