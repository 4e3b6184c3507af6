#pragma once

#include "core/People/RecordPeopleRemover.hpp"

namespace tallowmere {

class LibraryModel;
struct NamingContext;

// Taking a person off the open record, over the library window's model: its open record and
// naming context, its details edits (read, changed and written on the record-file writer queue,
// then handed to the record store) and its undo history. Main thread only.
class LiveRecordPeopleHost final : public RecordPeopleHost {
 public:
  explicit LiveRecordPeopleHost(LibraryModel& library) : library_(library) {}

  std::optional<OpenRecord> openRecord() const override;
  bool hasRecordStore() const override;
  std::vector<RecordPersonLink> snapshotLinks(const base::UUID& recordID) const override;
  std::vector<RecordPersonLink> storeLinks(const base::UUID& recordID) override;
  std::optional<RecordingDetails> details() const override;
  std::optional<Transcript> transcript() const override;
  bool changeDetails(const base::UUID& recordID, const std::function<void(RecordingDetails&)>& change) override;
  void registerUndo(const std::string& name, std::function<void()> action) override;
  std::string undoActionName(LibraryUndoAction action) const override;
  std::optional<base::UUID> selection() const override;
  void select(const base::UUID& recordID) override;
  Timestamp now() const override;
  void record(const TallowmereEvent& event) override;

 private:
  // The naming context when it is the open record's.
  const NamingContext* naming() const;

  LibraryModel& library_;
};

}  // namespace tallowmere
