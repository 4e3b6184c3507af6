#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Environment/AppModelStoreState.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"

namespace tallowmere {

// What the library reads of the record store: its latest snapshot and state, the received names,
// the full-text search, people and their links, recording files and their downloaded copies.
// Main thread only.
class LibraryStoreReads {
 public:
  virtual ~LibraryStoreReads() = default;

  // The record store, as its latest snapshot and state.
  virtual const RecordStoreSnapshot& storeSnapshot() const = 0;
  virtual std::int64_t storeSnapshotVersion() const = 0;
  virtual AppModelStoreState storeState() const = 0;
  virtual bool hasRecordStore() const = 0;
  // Record id to sender name, for every record received from another account; empty without a
  // store or when the query fails. Waits for the store's queue.
  virtual std::map<base::UUID, std::string> receivedNames() = 0;
  // Removes the store's notice that it was rebuilt; waits until written. Does nothing without a store.
  virtual void clearStoreNotice() = 0;
  // Asks for every live record with a transcript line holding every word of the text, once, from
  // the store's full-text index, the latest recordings first and however many lines match, and
  // returns at once: the answer comes to `answered` through the main queue (empty without a
  // store). A later ask supersedes this one: its answer may never come.
  using TranscriptsAnswered = std::function<void(std::vector<base::UUID>)>;
  virtual void searchTranscripts(const std::string& text, TranscriptsAnswered answered) = 0;

  // The store's rows of a record's recording files; empty without a store. Waits for the store.
  virtual std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) = 0;
  // Raised by every write of recording-file rows.
  virtual std::int64_t recordingFilesVersion() const = 0;
  // Where the downloaded copy of a recording file lies, when one was downloaded to this computer.
  virtual std::optional<std::filesystem::path> downloadedCopy(const RecordingFileRow& row) const = 0;

  // The store's live people, a record's live links, and every link (tombstoned ones too); empty
  // without a store or when the read fails. Each waits for the store.
  virtual std::vector<PersonRow> people() = 0;
  virtual std::vector<RecordPersonLink> links(const base::UUID& recordID) = 0;
  virtual std::vector<RecordPersonLink> allLinks() = 0;

  // Whether record sync is on for the signed-in account, so that a deletion here reaches the
  // person's other computers too.
  virtual bool syncsRecords() const { return false; }
};

}  // namespace tallowmere
