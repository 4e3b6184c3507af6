#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Library/LibraryUndoAction.hpp"
#include "core/People/RecordPeopleRemoval.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"

namespace tallowmere {

// What taking a person off the open record needs of the library window. Main thread only.
class RecordPeopleHost {
 public:
  struct OpenRecord {
    base::UUID id;
    std::filesystem::path folder;
    bool reachable = true;  // false while its folder is missing or out of reach
  };
  virtual ~RecordPeopleHost() = default;

  virtual std::optional<OpenRecord> openRecord() const = 0;
  virtual bool hasRecordStore() const = 0;
  // The record's links in the store snapshot, and as the store itself holds them now (live ones).
  virtual std::vector<RecordPersonLink> snapshotLinks(const base::UUID& recordID) const = 0;
  virtual std::vector<RecordPersonLink> storeLinks(const base::UUID& recordID) = 0;
  // The open record's documents: those being named, else as read from its folder.
  virtual std::optional<RecordingDetails> details() const = 0;
  virtual std::optional<Transcript> transcript() const = 0;
  // Reads, changes, stamps and writes the record's details; false when nothing was written.
  virtual bool changeDetails(const base::UUID& recordID, const std::function<void(RecordingDetails&)>& change) = 0;
  // One undo step under the name, its own group outside undo and redo.
  virtual void registerUndo(const std::string& name, std::function<void()> action) = 0;
  virtual std::string undoActionName(LibraryUndoAction action) const = 0;
  virtual std::optional<base::UUID> selection() const = 0;
  // Makes the record the selection and opens it.
  virtual void select(const base::UUID& recordID) = 0;
  virtual Timestamp now() const = 0;
  virtual void record(const TallowmereEvent& event) = 0;
};

// Takes a person who is only on the attendee list off the open record, as one undoable and
// redoable step. Only the record's details change; the transcript is never touched.
class RecordPeopleRemover : public std::enable_shared_from_this<RecordPeopleRemover> {
 public:
  static std::shared_ptr<RecordPeopleRemover> make(RecordPeopleHost& host);

  RecordPeopleRemoval removal(const base::UUID& person);
  // True when the person was taken off and the undo registered.
  bool removeAttendee(const base::UUID& person);

 private:
  explicit RecordPeopleRemover(RecordPeopleHost& host) : host_(host) {}
  RecordPeopleRemoval removal(const base::UUID& person, const std::vector<RecordPersonLink>& links) const;
  void registerUndo(RemovedAttendees removed);
  void registerRedo(RemovedAttendees removed);
  void showRecord(const base::UUID& recordID);

  RecordPeopleHost& host_;
};

}  // namespace tallowmere
