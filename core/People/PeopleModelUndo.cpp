/*
 * Takes people acts back through the undo manager, along the same path as `run`: hold the folders,
 * check that the files can be read, restore the store, then restore the files. `undoPeopleStep`
 * starts it, and `undoChecked` and `undoWritten` follow on the main thread. If the files fail, the
 * store returns to its state from just before the undo, and the step is offered again if the
 * screen opening is still the same.
 */
#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/People/PeopleFileWork.hpp"
#include "core/People/PeopleHolds.hpp"
#include "core/People/PeopleLibrary.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Undo/UndoManager.hpp"

namespace tallowmere {

void PeopleModel::pushPeopleStep(PeopleStep step) {
  peopleSteps.change([&](std::vector<PeopleStep>& steps) { steps.push_back(step); });
  registerPeopleUndo(step);
}

// The closure owns a copy of the step and holds the model weakly, so a registration that outlives
// the model does nothing.
void PeopleModel::registerPeopleUndo(const PeopleStep& step) {
  auto& undo = library_.undoManager();
  // Opens a group of its own only outside an undo or redo, so that an act forms one undo entry by
  // itself.
  const bool grouping = !undo.isUndoing() && !undo.isRedoing();
  if (grouping) undo.beginGroup();
  undo.registerUndo(undoTarget(), [weak = weak_from_this(), step] {
    if (auto model = weak.lock()) model->undoPeopleStep(step);
  });
  undo.setActionName(step.name);
  if (grouping) undo.endGroup();
}

void PeopleModel::undoPeopleAct() {
  if (!*peopleLine || !(*peopleLine)->canUndo) return;
  if (!library_.undoManager().canUndo()) return;
  // A refused undo gets a message only when something blocks it; for other reasons, nothing
  // happens.
  if (!peopleUndoRefused())
    library_.undoManager().undo();
  else if (peopleUndoBlocked())
    peopleRefusal.set(PeopleRefusal::undoUnreachable);
}

// Called by the undo manager, which has used up the registration by then. The paths that give up
// after the store check therefore register the step again while the opening is the same, or the
// undo would be lost.
void PeopleModel::undoPeopleStep(const PeopleStep& step) {
  const auto opening = peopleScreenOpening;
  auto* store = library_.recordStore();
  if (!store) return;
  if (*peopleActRunning || peopleUndoBlocked()) {
    // Offered again on a later turn, so that the registration is not taken for the redo.
    post(library_, weak_from_this(), [step, opening](PeopleModel& model) {
      if (model.peopleScreenOpening == opening) model.registerPeopleUndo(step);
      if (model.peopleUndoBlocked()) model.peopleRefusal.set(PeopleRefusal::undoUnreachable);
    });
    return;
  }
  peopleRefusal.set(std::nullopt);
  peopleActRunning.set(true);
  // Lasts until the undo ends: `undoChecked` releases it when it gives up, `undoWritten` on
  // success or once the files are put back.
  store->folders().holdOff(step.records);

  // The records still in the store whose folders have saved lists.
  std::vector<UUID> ids;
  // Saved lists know their folder and not their record, so the two are matched by `folderKey`. A
  // folder whose record is gone from the snapshot adds no id.
  const auto& rows = library_.storeSnapshot().records;
  for (const auto& files : step.files) {
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const RecordRow& r) { return folderKey(r.folder()) == folderKey(files.folder); });
    if (row != rows.end() && std::find(ids.begin(), ids.end(), row->id) == ids.end()) ids.push_back(row->id);
  }
  auto records = peopleRecords(ids);
  auto holds = std::make_shared<PeopleHolds>();
  library_.queueOnFileWriter([library = &library_, weak = weak_from_this(), step, records, holds, opening] {
    std::vector<std::filesystem::path> folders;
    for (const auto& record : records) folders.push_back(record.folder);
    holds->take(folders, library->files());
    const bool readable = PeopleFileWork::readable(library->files(), records);
    post(*library, weak, [step, records, holds, opening, readable](PeopleModel& model) {
      model.undoChecked(step, records, holds, opening, readable);
    });
  });
}

void PeopleModel::undoChecked(const PeopleStep& step, std::vector<PeopleRecord> records,
                              std::shared_ptr<PeopleHolds> holds, std::int64_t opening, bool readable) {
  auto* store = library_.recordStore();
  // Nothing has been restored at this point, so ending the holds and the hold-off is enough.
  if (!readable || !store) {
    queueEndAll(holds);
    if (store) store->folders().releaseHoldOff(step.records);
    peopleActRunning.set(false);
    if (peopleScreenOpening == opening) registerPeopleUndo(step);
    peopleRefusal.set(PeopleRefusal::undoUnreachable);
    library_.recordFilesChanged();
    return;
  }
  // Must come before `restore`: this is the state `undoWritten` puts back if the files cannot be
  // written.
  auto current = store->persons().peopleState(step.memento, step.records);
  store->persons().restore(step.memento);
  const auto moment = library_.now();
  const auto undoID = UUID::random();
  std::vector<std::filesystem::path> folders;
  for (const auto& record : records) folders.push_back(record.folder);
  library_.queueOnFileWriter([library = &library_, weak = weak_from_this(), step, current = std::move(current), holds,
                              opening, folders, moment, undoID] {
    // `step.files` and `step.made` are the `prior` and `made` lists that the act's own rewrite
    // returned.
    auto restored =
        PeopleFileWork::restore(library->files(), library->journal(), undoID, folders, step.files, step.made, moment);
    // As in `readChecked`, a failure keeps the holds for `putBack`.
    if (!restored.failure) holds->endAll();
    post(*library, weak,
         [step, current, holds, opening, failure = std::move(restored.failure), undoID](PeopleModel& model) {
           model.undoWritten(step, current, holds, opening, failure, undoID);
         });
  });
}

void PeopleModel::undoWritten(const PeopleStep& step, PeopleMemento current, std::shared_ptr<PeopleHolds> holds,
                              std::int64_t opening, std::optional<PeopleFailure> failure, UUID undoID) {
  auto* store = library_.recordStore();
  if (failure) {
    if (store) store->persons().restore(current);
    putBack(std::move(failure->written), holds, undoID, [this, step, opening](bool allBack) {
      if (auto* store = library_.recordStore()) store->folders().releaseHoldOff(step.records);
      peopleActRunning.set(false);
      // The step and the line belong to the opening that asked for the undo; a later one gets
      // neither.
      if (peopleScreenOpening != opening) return;
      registerPeopleUndo(step);
      peopleLine.set(PeopleLine{PeopleLine::Failed{!allBack}, true});
    });
    return;
  }
  if (store) store->folders().releaseHoldOff(step.records);
  peopleActRunning.set(false);
  // Steps are matched by name and records, which two of them may share, so the search runs from
  // the end and takes the newest.
  peopleSteps.change([&](std::vector<PeopleStep>& steps) {
    auto last = std::find_if(steps.rbegin(), steps.rend(),
                             [&](const PeopleStep& s) { return s.name == step.name && s.records == step.records; });
    // Turns the reverse iterator into a forward one at the same element. With steps s0, s1, s2 and
    // `last` at s1, `std::next(last)` is at s0 and its `base()` is s1.
    if (last != steps.rend()) steps.erase(std::next(last).base());
  });
  // The line offered the undo that has just been done.
  peopleLine.set(std::nullopt);
  library_.reopenSelected();
}

}  // namespace tallowmere
