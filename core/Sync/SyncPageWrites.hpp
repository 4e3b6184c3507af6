#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"

namespace tallowmere {

// What one download page leaves behind, held until the page ends: the objects' states, the
// recording files' rows, the record documents whose rows must follow them, and the files written
// for them. The files are in place at
// once (the page's later rows read them) but flushed together at the end, before the states are
// stored, so that no stored state names a version that could still be lost. Only the sync queue
// touches it.
class SyncPageWrites {
 public:
  // A record document written in the page; its row is brought up to date from the file as it is
  // when the page is stored.
  struct Document {
    SyncObjectKind kind = SyncObjectKind::details;  // details or transcript
    base::UUID recordID;
    std::filesystem::path folder;
    bool operator==(const Document&) const = default;
  };

  bool isOpen() const { return open_; }
  // A page begins, or ends: either way nothing is pending afterwards.
  void open();
  void close();
  void clear();
  bool empty() const { return states_.empty() && recordingFiles_.empty() && documents_.empty() && files_.empty(); }

  // Replaces an earlier state of the same object in the page.
  void put(const SyncObjectState& state);
  // The page's state of an object, when the page has one.
  const SyncObjectState* state(SyncObjectKind kind, const base::UUID& objectID) const;
  const std::vector<SyncObjectState>& states() const { return states_; }
  // What the store held for the objects of these keys when the page began (none: no state), so
  // that the page's rows read their states in one go; forgotten when the page is cleared.
  void knowStored(const std::vector<std::string>& keys, const std::vector<SyncObjectState>& stored);
  // The stored state known for an object: null when the page does not know it, an empty optional
  // when the store had none.
  const std::optional<SyncObjectState>* stored(SyncObjectKind kind, const base::UUID& objectID) const;

  // Replaces an earlier row of the same recording file in the page.
  void put(const RecordingFileRow& file);
  // The page's row of a recording file, when the page has one.
  const RecordingFileRow* recordingFile(const base::UUID& fileID) const;
  const std::vector<RecordingFileRow>& recordingFiles() const { return recordingFiles_; }

  // Once each, in the order first written: a record's details before the transcript that needs
  // its row.
  void applied(const Document& document);
  const std::vector<Document>& documents() const { return documents_; }
  // The folder whose details this page wrote for a record, when it wrote them.
  std::optional<std::filesystem::path> folderOf(const base::UUID& recordID) const;

  // Writes `data` whole beside `target` and renames it into place, unflushed; `flush` makes it
  // durable with the rest.
  [[nodiscard]] base::files::FileResult<void> write(const std::filesystem::path& target, base::ByteView data);
  // Every file written in the page, then each folder holding one, flushed to the disk.
  [[nodiscard]] base::files::FileResult<void> flush();

 private:
  bool open_ = false;
  std::vector<SyncObjectState> states_;
  std::map<std::string, std::size_t> stateAt_;                    // key to index in states_
  std::map<std::string, std::optional<SyncObjectState>> stored_;  // key to the store's state
  std::vector<RecordingFileRow> recordingFiles_;
  std::map<base::UUID, std::size_t> recordingFileAt_;  // id to index in recordingFiles_
  std::vector<Document> documents_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace tallowmere
