#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/LibraryUndoAction.hpp"
#include "core/Library/SharingPartner.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "packages/formats/Timestamp.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class PeopleActJournal;
class PeopleRecordFiles;
class RecordStore;
class UndoManager;

// Everything the people screens' model reads of, and asks of, the library window and the rest of
// the program. The library window answers it over its own model and the application model; tests
// answer it over a store and record folders of their own. Main thread, except where said.
class PeopleLibrary {
 public:
  virtual ~PeopleLibrary() = default;

  virtual base::MainQueue& mainQueue() = 0;
  virtual const RecordStoreSnapshot& storeSnapshot() const = 0;
  // Raised each time a snapshot is published, even one with the same content.
  virtual std::int64_t storeSnapshotVersion() const = 0;
  // Absent when no store could be opened.
  virtual RecordStore* recordStore() = 0;
  // The environment clock's time with the local UTC offset.
  virtual marlowgate::Timestamp now() const = 0;
  virtual void record(const TallowmereEvent& event) = 0;
  // The every-meeting partners whose agreement is there and not stopped (asked, on or paused),
  // each with its person and agreement.
  virtual std::vector<SharingPartner> peopleYouShareWith() const = 0;
  // The locale whose collation puts names in order; "" for the program's default.
  virtual std::string collationLocale() const = 0;

  // The library window's undo history and the words of its actions.
  virtual UndoManager& undoManager() = 0;
  virtual std::string undoActionName(LibraryUndoAction action) const = 0;
  // Rebuilds the open record from its files, if one is open and still in the store.
  virtual void reopenSelected() = 0;
  // Has the recording folders scanned again, behind the writes already queued.
  virtual void recordFilesChanged() = 0;
  // The user's own person is renamed through the setup's user name.
  virtual void setUserName(const std::string& name) = 0;

  // The screen the window shows and the narrowing of its records list.
  virtual LibraryScreen screen() const = 0;
  virtual void setScreen(LibraryScreen screen) = 0;
  virtual std::optional<LibraryListFilter> listFilter() const = 0;
  virtual void setListFilter(std::optional<LibraryListFilter> filter) = 0;
  // The records the list shows under its filter (none being recorded), in snapshot order.
  virtual std::vector<base::UUID> listedRecords() const = 0;
  // Makes the record the only selection and opens it, without counting it as opened by hand.
  virtual void selectRecord(const base::UUID& id) = 0;

  // The queue on which every read-modify-write of a record file runs, in order.
  virtual void queueOnFileWriter(std::function<void()> work) = 0;
  // The record files and the acts' journal: file-writer queue only.
  virtual PeopleRecordFiles& files() = 0;
  virtual PeopleActJournal& journal() = 0;
};

}  // namespace tallowmere
