#pragma once

#include <memory>

#include "core/People/AppPeopleFiles.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleLibrary.hpp"

namespace tallowmere {

class AppModel;
class LibraryModel;

// The people screens' view of the running program: the library window's model for what the
// window shows (screen, list filter, selection, undo history), the application model for the
// record store, the setup's user name, folder scans and the record files, which are written
// through the transcript and details stores and handed to the record store as they are written.
// Main thread, except `files` and `journal` (file-writer queue).
class LivePeopleLibrary final : public PeopleLibrary {
 public:
  LivePeopleLibrary(LibraryModel& library, std::shared_ptr<AppModel> app);

  base::MainQueue& mainQueue() override;
  const RecordStoreSnapshot& storeSnapshot() const override;
  std::int64_t storeSnapshotVersion() const override;
  RecordStore* recordStore() override;
  marlowgate::Timestamp now() const override;
  void record(const TallowmereEvent& event) override;
  // From the library window's sharing, which follows the running sharing pass.
  std::vector<SharingPartner> peopleYouShareWith() const override;
  std::string collationLocale() const override;

  UndoManager& undoManager() override;
  std::string undoActionName(LibraryUndoAction action) const override;
  void reopenSelected() override;
  void recordFilesChanged() override;
  void setUserName(const std::string& name) override;

  LibraryScreen screen() const override;
  void setScreen(LibraryScreen screen) override;
  std::optional<LibraryListFilter> listFilter() const override;
  void setListFilter(std::optional<LibraryListFilter> filter) override;
  std::vector<base::UUID> listedRecords() const override;
  void selectRecord(const base::UUID& id) override;

  void queueOnFileWriter(std::function<void()> work) override;
  PeopleRecordFiles& files() override { return files_; }
  PeopleActJournal& journal() override { return journal_; }

 private:
  LibraryModel& library_;
  std::shared_ptr<AppModel> app_;
  AppPeopleFiles files_;
  PeopleActJournal journal_;
};

}  // namespace tallowmere
