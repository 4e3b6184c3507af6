/*
 * Answers the people screens by passing each call on to the library window's model or the
 * application model. It caches none of their state, so an answer reflects those models at the
 * moment of the call. What it does own is the file access and the journal, which uses the same
 * folder that `finishPeopleActs` reads at launch; that is how an act interrupted here can be
 * completed later.
 */
#include "core/People/LivePeopleLibrary.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere {

// `app` is moved from first, so the later members are built from `app_`. This relies on `app_`
// being declared before `files_` and `journal_`, and on the pointer not being null.
LivePeopleLibrary::LivePeopleLibrary(LibraryModel& library, std::shared_ptr<AppModel> app)
    : library_(library), app_(std::move(app)), files_(*app_), journal_(peopleActsFolder(*app_)) {}

base::MainQueue& LivePeopleLibrary::mainQueue() { return library_.app().mainQueue(); }

const RecordStoreSnapshot& LivePeopleLibrary::storeSnapshot() const { return library_.app().storeSnapshot(); }

std::int64_t LivePeopleLibrary::storeSnapshotVersion() const { return library_.app().storeSnapshotVersion(); }

// A borrowed pointer: ownership stays with the application's records, and it is null when they
// hold no store.
RecordStore* LivePeopleLibrary::recordStore() { return app_->records().recordStore().get(); }

std::vector<SharingPartner> LivePeopleLibrary::peopleYouShareWith() const {
  return library_.sharing().peopleYouShareWith();
}

marlowgate::Timestamp LivePeopleLibrary::now() const {
  return marlowgate::Timestamp::inLocalZone(app_->environment().clock->wallTime());
}

void LivePeopleLibrary::record(const TallowmereEvent& event) { app_->environment().record(event); }

std::string LivePeopleLibrary::collationLocale() const { return library_.app().collationLocale(); }

UndoManager& LivePeopleLibrary::undoManager() { return library_.undoManager(); }

std::string LivePeopleLibrary::undoActionName(LibraryUndoAction action) const {
  return library_.undoActionName(action);
}

void LivePeopleLibrary::reopenSelected() { library_.openRecord().reopen(); }

void LivePeopleLibrary::recordFilesChanged() { app_->records().recordFilesChanged(); }

// As when the person types the name in the settings and leaves the field: the store's user
// person and every record naming the user take the new name.
void LivePeopleLibrary::setUserName(const std::string& name) {
  // The name goes in first, because the call that ends the editing carries no name and works from
  // what was set.
  app_->setup().setUserName(name);
  app_->setup().userNameEditingEnded();
}

LibraryScreen LivePeopleLibrary::screen() const { return *library_.screen; }

void LivePeopleLibrary::setScreen(LibraryScreen screen) { library_.screen.set(screen); }

// The `*` unwraps the holder of the value, not the optional inside, so an absent filter comes back
// as `nullopt`.
std::optional<LibraryListFilter> LivePeopleLibrary::listFilter() const { return *library_.records().listFilter; }

void LivePeopleLibrary::setListFilter(std::optional<LibraryListFilter> filter) {
  library_.records().listFilter.set(filter);
}

// Copies the ids in the order the list shows them, so the result stays usable when the list
// changes afterwards.
std::vector<base::UUID> LivePeopleLibrary::listedRecords() const {
  std::vector<base::UUID> ids;
  for (const auto& row : library_.records().listedRecords()) ids.push_back(row.id);
  return ids;
}

void LivePeopleLibrary::selectRecord(const base::UUID& id) { library_.openRecord().select(id); }

// The work runs later and may use `files_` and `journal_`, so this object must outlive it;
// `LibraryPeople` waits for the queue in its destructor for that reason.
void LivePeopleLibrary::queueOnFileWriter(std::function<void()> work) {
  library_.app().queueOnFileWriter(std::move(work));
}

}  // namespace tallowmere
