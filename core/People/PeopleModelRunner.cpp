/*
 * Carries an act through alternating steps on the main thread and the file-writer queue. `run`
 * holds the folders and checks that the files can be read, `readChecked` changes the store and
 * queues the file rewrite, and `rewritten` finishes or rolls both back through `putBack`.
 * `peopleActRunning` is set from `run` until the act ends, so a new exit on the main thread must
 * clear it and see that the holds end. `opening` tells whether the screen is still the one that
 * started the act.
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

namespace tallowmere {

namespace {

std::vector<std::filesystem::path> foldersOf(const std::vector<PeopleRecord>& records) {
  std::vector<std::filesystem::path> folders;
  for (const auto& record : records) folders.push_back(record.folder);
  return folders;
}

}  // namespace

// Runs `work` on the main queue if the model still exists then, and otherwise drops it silently.
// Cleanup that must happen without the model therefore cannot be left to `work`.
void PeopleModel::post(PeopleLibrary& library, std::weak_ptr<PeopleModel> model,
                       std::function<void(PeopleModel&)> work) {
  library.mainQueue().post([weak = std::move(model), work = std::move(work)] {
    if (auto model = weak.lock()) work(*model);
  });
}

// The holds are taken on the file-writer queue, so they are ended there as well; the shared
// pointer keeps them alive until that turn.
void PeopleModel::queueEndAll(std::shared_ptr<PeopleHolds> holds) {
  library_.queueOnFileWriter([holds] { holds->endAll(); });
}

// Looks in the snapshot first and then in the store itself, for records the snapshot lacks. Ids
// found in neither are dropped, so the result can be shorter than `ids`; the order is kept.
std::vector<PeopleRecord> PeopleModel::peopleRecords(const std::vector<UUID>& ids) {
  std::vector<PeopleRecord> records;
  for (const auto& id : ids) {
    const auto& rows = library_.storeSnapshot().records;
    std::optional<RecordRow> row;
    if (auto found = std::find_if(rows.begin(), rows.end(), [&](const RecordRow& r) { return r.id == id; });
        found != rows.end())
      row = *found;
    else if (auto* store = library_.recordStore())
      row = store->record(id);
    if (row) records.push_back({row->id, row->folder(), row->transcriptUpdatedAt.has_value()});
  }
  return records;
}

void PeopleModel::run(Act act) {
  if (!library_.recordStore()) return;
  // One blocked person refuses the whole act, before anything is marked as running.
  for (const auto& person : act.people)
    if (auto block = personActBlocked(person)) {
      refuse(*block);
      return;
    }
  peopleRefusal.set(std::nullopt);
  peopleActRunning.set(true);
  const auto opening = peopleScreenOpening;

  // The records linked to the people, each once: with links A to r1, A to r2 and B to r1, an act
  // on A and B gives r1, r2.
  std::vector<UUID> ids;
  for (const auto& link : library_.storeSnapshot().links)
    if (std::find(act.people.begin(), act.people.end(), link.personID) != act.people.end() &&
        std::find(ids.begin(), ids.end(), link.recordID) == ids.end())
      ids.push_back(link.recordID);
  auto records = peopleRecords(ids);
  auto holds = std::make_shared<PeopleHolds>();

  // The library outlives the model (the window keeps both); the model is held weakly across hops.
  library_.queueOnFileWriter(
      [library = &library_, weak = weak_from_this(), act = std::move(act), records, holds, opening]() mutable {
        auto& files = library->files();
        holds->take(foldersOf(records), files);
        const bool readable = PeopleFileWork::readable(files, records);
        // With the model gone `post` would drop the next step, so the holds end here. Neither the
        // store nor a file has been changed yet.
        if (weak.expired()) {
          holds->endAll();
          return;
        }
        post(*library, weak, [act = std::move(act), holds, opening, readable](PeopleModel& model) mutable {
          model.readChecked(std::move(act), holds, opening, readable);
        });
      });
}

void PeopleModel::readChecked(Act act, std::shared_ptr<PeopleHolds> holds, std::int64_t opening, bool readable) {
  // Asked for again, as the store may have gone during the hop.
  auto* store = library_.recordStore();
  if (!store) {
    queueEndAll(holds);
    peopleActRunning.set(false);
    return;
  }
  if (!readable) {
    queueEndAll(holds);
    peopleActRunning.set(false);
    peopleRefusal.set(PeopleRefusal::unreachable);
    library_.recordFilesChanged();
    return;
  }
  // The store changes only once the files have proved readable, so the exits above have nothing to
  // roll back.
  auto outcome = act.change(*store);
  if (auto* refused = std::get_if<PeopleActOutcome::Refused>(&outcome.value)) {
    queueEndAll(holds);
    peopleActRunning.set(false);
    refuse(refused->block);
    return;
  }
  const auto* done = outcome.done();
  if (!done) {
    queueEndAll(holds);
    peopleActRunning.set(false);
    return;
  }
  // The change itself reports which records it touched. They can differ from those `run` looked
  // up, so their folders are held too before the rewrite.
  auto records = peopleRecords(done->records);
  const auto moment = library_.now();
  // `rewritten` passes the same id to `putBack`, so the journal gets one id for the rewrite and
  // for its reversal.
  const auto actID = UUID::random();
  library_.queueOnFileWriter([library = &library_, weak = weak_from_this(), act = std::move(act), done = *done, records,
                              holds, opening, moment, actID]() mutable {
    auto& files = library->files();
    holds->take(foldersOf(records), files);
    auto result = PeopleFileWork::rewrite(files, library->journal(), actID, records, act.files, moment);
    // After a failure the holds stay, because `putBack` still has to write in these folders; it
    // ends them itself.
    if (!result.failure) holds->endAll();
    post(*library, weak,
         [act = std::move(act), done = std::move(done), holds, opening, result = std::move(result),
          actID](PeopleModel& model) mutable {
           model.rewritten(std::move(act), std::move(done), holds, opening, std::move(result.prior),
                           std::move(result.made), std::move(result.failure), actID);
         });
  });
}

void PeopleModel::rewritten(Act act, PeopleActOutcome::Done done, std::shared_ptr<PeopleHolds> holds,
                            std::int64_t opening, std::vector<PeopleFiles> prior, std::vector<PeopleFiles> made,
                            std::optional<PeopleFailure> failure, UUID actID) {
  auto* store = library_.recordStore();
  if (failure) {
    // The store goes back at once and the files follow on their queue. The hold-off and the
    // running flag last until both are done.
    if (store) store->persons().restore(done.memento);
    // `then` runs on the main thread while the model exists (`post`), so `this` is alive there.
    putBack(std::move(failure->written), holds, actID, [this, records = done.records, opening](bool allBack) {
      if (auto* store = library_.recordStore()) store->folders().releaseHoldOff(records);
      peopleActRunning.set(false);
      if (peopleScreenOpening == opening) peopleLine.set(PeopleLine{PeopleLine::Failed{!allBack}, false});
    });
    return;
  }
  if (store) store->folders().releaseHoldOff(done.records);
  peopleActRunning.set(false);
  // An act that ends after the screen was closed or reopened still counts, but pushes no undo
  // step; `done` learns this from `current`.
  const bool current = peopleScreenOpening == opening;
  if (current)
    pushPeopleStep({library_.undoActionName(act.action), act.action, done.memento, std::move(prior), std::move(made),
                    stepRecords(done.memento, done.records)});
  act.done(std::int64_t(done.records.size()), current);
  library_.reopenSelected();
}

// Ends the holds whether or not all files went back, and tells `then` which it was.
void PeopleModel::putBack(std::vector<PeopleFiles> saved, std::shared_ptr<PeopleHolds> holds, UUID workID,
                          std::function<void(bool)> then) {
  const auto moment = library_.now();
  library_.queueOnFileWriter([library = &library_, weak = weak_from_this(), saved = std::move(saved), holds, workID,
                              moment, then = std::move(then)]() mutable {
    const bool allBack = PeopleFileWork::putBack(library->files(), library->journal(), workID, saved, moment);
    holds->endAll();
    post(*library, weak, [then = std::move(then), allBack](PeopleModel&) { then(allBack); });
  });
}

}  // namespace tallowmere
