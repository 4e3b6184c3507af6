// Merging records: the request and its refusals, the merge task, committing or ending it, undo,
// and making pending merges final when the window closes.
#include <algorithm>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/RecordingActivity.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Merge/MergeBuild.hpp"
#include "core/Merge/MergeFolders.hpp"
#include "core/Merge/MergeHost.hpp"
#include "core/Recordings/Trash.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using Path = std::filesystem::path;
using marlowgate::LogValue;

// The listed records among `ids`, in list order, then stably by start when `byStart`.
std::vector<RecordRow> chosenRows(std::vector<RecordRow> listed, const std::set<base::UUID>& ids, bool byStart) {
  // The list is the function's own copy, so rows can be dropped freely. An id with no listed row
  // just disappears, so callers must count the returned rows and not the ids they passed in.
  std::erase_if(listed, [&](const RecordRow& row) { return !ids.contains(row.id); });
  if (byStart) {
    // Stability matters when two records start in the same millisecond: they keep their list
    // order, so the question and the merge itself agree on which record comes first and lends its
    // title.
    std::ranges::stable_sort(listed, [](const RecordRow& a, const RecordRow& b) {
      return a.startedAt.millisecondsSince1970 < b.startedAt.millisecondsSince1970;
    });
  }
  return listed;
}

// With a trailing separator, `parent_path()` would give the record's own folder instead of the one
// around it, and a merge takes the place for its new record from that parent.
Path folderOf(const RecordRow& row) { return MergeFolders::withoutTrailingSeparator(row.folder()); }

// No cause stands for a failed undo, which has no `MergeFailure` of its own.
marlowgate::LogToken causeToken(std::optional<MergeFailure> cause) {
  return cause ? marlowgate::LogToken(causeWord(*cause)) : marlowgate::LogToken("undo");
}

// Holding off and releasing both build their list here, so what one call holds the matching call
// lets go.
std::vector<base::UUID> mergedThenSources(const base::UUID& mergedID, const std::vector<base::UUID>& sourceIDs) {
  std::vector<base::UUID> ids{mergedID};
  ids.insert(ids.end(), sourceIDs.begin(), sourceIDs.end());
  return ids;
}

// To be called once the aside folders have been moved back or trashed; until then their parents
// still hold them.
void removeHoldings(const std::vector<MergeSource>& sources) {
  for (const auto& source : sources) MergeFolders::removeHoldingIfEmpty(source.aside.parent_path());
}

}  // namespace

// The first reason that applies is the one given, so the order of the checks decides what is
// reported when several hold. The same check runs for the question and again at the start of the
// merge, since a record's state can change in between.
std::optional<MergeRefusal> LibraryOutput::mergeRefusal(const std::set<base::UUID>& ids) const {
  using R = MergeRefusal;
  auto rows = chosenRows(model_.records().listedRecords(), ids, false);
  if (rows.size() < 2) return R{R::TooFew{}};
  if (std::ranges::any_of(rows,
                          [](const RecordRow& r) { return r.availability != RecordRow::Availability::present; })) {
    return R{R::Unreachable{}};
  }
  auto activity = model_.app().recording().kind;
  // The running recording's id is asked for only while something is being recorded. Otherwise it
  // stays empty, and an empty optional equals no row's id in the loop below.
  auto recordingNow = activity != RecordingActivity::Kind::none ? model_.app().runningRecordingID() : std::nullopt;
  // A record waiting while nothing here can transcribe it waits on no work that a merge could cut.
  const bool waitingIsBusy = model_.app().transcriptionCanRun();
  for (const auto& row : rows) {
    auto shown = model_.records().state(row);
    // The sources of the merge under way count as busy by their ids, whatever state their rows
    // show.
    bool merging = this->merging->has_value() &&
                   std::ranges::find((*this->merging)->sourceIDs, row.id) != (*this->merging)->sourceIDs.end();
    if (merging || shown.is<LibraryRowState::Transcribing>() || shown.is<LibraryRowState::Importing>() ||
        shown.is<LibraryRowState::Merging>() || (waitingIsBusy && shown.is<LibraryRowState::Waiting>())) {
      return R{R::Busy{}};
    }
    if (shown.is<LibraryRowState::Stopped>()) return R{R::AwaitingTranscribe{}};
    if (recordingNow == row.id) return R{R::Busy{}};
  }
  if (std::ranges::any_of(rows, [](const RecordRow& r) { return MergeFolders::newerFormat(folderOf(r)); })) {
    return R{R::NewerFormat{}};
  }
  return untranscribedRefusal(rows);
}

// Records of this computer that wait with no working result yet merge into one record that waits
// in their place; beside a record that has one they would leave a stretch never transcribed.
std::optional<MergeRefusal> LibraryOutput::untranscribedRefusal(const std::vector<RecordRow>& rows) const {
  using R = MergeRefusal;
  std::size_t untranscribed = 0;
  for (const auto& row : rows) {
    // The result file on disk decides whether a record counts as transcribed, not the state its
    // row shows.
    if (base::files::exists(folderOf(row) / "transcription.json")) continue;
    const bool waitsHere =
        row.state == RecordRow::State::waiting && row.audioAvailable && !model_.records().recordedElsewhere(row.id);
    // All three conditions must hold for a record without a result. One that is not waiting, has
    // no audio available or was recorded elsewhere ends the whole check here, whatever the other
    // rows are.
    if (!waitsHere) return R{R::RecordedElsewhere{}};
    ++untranscribed;
  }
  // All or none may lack a result: of three records, 0 or 3 untranscribed pass, while 1 or 2 are
  // refused.
  if (untranscribed > 0 && untranscribed < rows.size()) return R{R::AwaitingTranscribe{}};
  return std::nullopt;
}

std::optional<MergeQuestion> LibraryOutput::mergeQuestion(const std::set<base::UUID>& ids) const {
  if (mergeRefusal(ids)) return std::nullopt;
  auto rows = chosenRows(model_.records().listedRecords(), ids, true);
  // Passing the refusal check means at least two rows, so `front()` is valid; sorted by start, it
  // is the earliest record. The length is a plain sum without the gaps between records: 10 and 5
  // minutes give 15.
  MergeQuestion question{std::int64_t(rows.size()), rows.front().title, 0};
  for (const auto& row : rows) question.length += row.length;
  return question;
}

std::optional<MergeProgress> LibraryOutput::mergeShown() const {
  // The selection must be exactly the merged record's id; with a second record selected beside it,
  // no progress is shown.
  if (!merging->has_value() || *model_.openRecord().selectedRecords != std::set<base::UUID>{(*merging)->mergedID})
    return std::nullopt;
  return *merging;
}

void LibraryOutput::mergeRecords(const std::set<base::UUID>& ids, std::optional<MergeStep> failing) {
  MergeHost* host = model_.app().merges();
  // Only one merge runs at a time, because `merging` and `mergeHolds` have room for one. Redoing
  // an undone merge comes through here too, so it meets the same checks and silently does nothing
  // when refused.
  if (mergeRefusal(ids) || merging->has_value() || !model_.app().hasRecordStore() || !host) return;
  const AppEnvironment& environment = model_.app().environment();
  auto rows = chosenRows(model_.records().listedRecords(), ids, true);
  std::vector<Path> folders;
  for (const auto& row : rows) folders.push_back(folderOf(row));
  std::int64_t needed = MergeFolders::bytesNeeded(folders);
  // Space is measured at the earliest record's folder, beside which the merged record will be
  // placed. When the free space is unknown the merge goes ahead; when it is known, exactly the
  // needed amount is enough.
  auto free = environment.files.disk ? environment.files.disk->freeBytes(folders.front()) : std::nullopt;
  if (free && *free < needed) {
    mergeRefused.set(MergeRefusal{MergeRefusal::NoRoom{needed}});
    return;
  }

  MergeRequest request;
  request.mergeID = base::UUID::random();
  // The merged record gets its id before it exists, so that its row, the selection and the holds
  // can name it while it is being built.
  request.mergedID = base::UUID::random();
  request.recordings = folders.front().parent_path();
  request.userID = environment.identifiers.userID;
  request.now = host_.now();
  MergeProgress progress{request.mergedID, {}, rows.front().title, rows.front().startedAt, 0, 0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    progress.sourceIDs.push_back(rows[i].id);
    progress.length += rows[i].length;
    // `folders` was filled from `rows` in the same order, so one index serves both.
    request.folders.push_back({rows[i].id, folders[i]});
  }
  // Set before the steps below: from here a second start is turned away, and `holdFromSync` reads
  // the held ids from this value.
  merging.set(progress);
  model_.namingField().keepName();
  if (model_.openRecord().selection->has_value()) {
    if (model_.app().player().isPlaying()) model_.app().player().pause();
    model_.openRecord().selection.set(std::nullopt);
    model_.openRecord().reopen();
  }
  // This selection makes `mergeShown` give the progress, and `mergeEnded` compares against it to
  // see whether the user has since moved elsewhere.
  model_.openRecord().selectedRecords.set({request.mergedID});
  // Each way out of a merge that still has its store and host must release these same ids:
  // `mergeBuilt` does so on success, `mergeEnded` on failure.
  host->holdOff(mergedThenSources(request.mergedID, progress.sourceIDs));
  holdFromSync();
  mergeHolds.clear();
  for (const auto& folder : folders) mergeHolds.push_back(model_.app().holdAccess(folder));

  // The build reads and writes whole recordings: a thread of its own, everything after it on the
  // main thread again. The app (and with it the host and the Trash) lives as long as the task.
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  base::MainQueue& main = model_.app().mainQueue();
  std::thread([request, failing, weak, &main, app = host_.sharedApp(), trash = environment.files.trash, host,
               sourceIDs = progress.sourceIDs] {
    // Called while the build runs on its own thread, so it touches nothing of the model and only
    // posts the number to the main thread.
    auto report = [weak, &main](std::int64_t joined) {
      main.post([weak, joined] {
        auto model = weak.lock();
        // A report arriving after the library has closed or the merge has ended is dropped, so it
        // cannot bring the progress back.
        if (!model || !model->output().merging->has_value()) return;
        auto now = **model->output().merging;
        now.joined = joined;
        model->output().merging.set(now);
      });
    };
    auto outcome = buildAndPlace(request, {*trash, host->videos(), failing, report});
    main.post([weak, outcome = std::move(outcome), sourceIDs, request, failing] {
      if (auto model = weak.lock())
        model->output().mergeBuilt(outcome, sourceIDs, request.mergeID, request.mergedID, failing);
    });
  }).detach();
}

void LibraryOutput::mergeBuilt(MergeOutcome outcome, const std::vector<base::UUID>& sourceIDs,
                               const base::UUID& mergeID, const base::UUID& mergedID,
                               std::optional<MergeStep> failing) {
  // The build is over whatever its outcome, so access to the source folders is given back before
  // anything else is decided.
  for (auto& hold : mergeHolds) {
    if (hold.release) hold.release();
  }
  mergeHolds.clear();
  MergeHost* host = model_.app().merges();
  if (!model_.app().hasRecordStore() || !host) return;
  if (!outcome) return mergeEnded(outcome.error(), sourceIDs, mergedID);

  PlacedMerge& placed = *outcome;
  const AppEnvironment& environment = model_.app().environment();
  // A failure asked for at the store step leaves the memento empty, and so takes the same way back
  // as a real one.
  bool storeFails = failing && failing->kind == MergeStep::Kind::store;
  // Taken before the sources are tombstoned, because undo hands it back to the host to restore
  // them.
  auto memento = storeFails ? std::nullopt : host->mergeMemento(sourceIDs);
  // The files commit first; the store follows them.
  bool committed = memento && markCommitted(placed, true) && host->tombstoneMergedSources(sourceIDs, host_.now());
  if (!committed) {
    (void)markCommitted(placed, false);
    // The mark is withdrawn before the files move back, so the manifests do not call a merge final
    // while it is being taken apart.
    rollBack(placed.mergedFolder, placed.sources, *environment.files.trash);
    removeHoldings(placed.sources);
    return mergeEnded(MergeFailure::store, sourceIDs, mergedID);
  }

  host->releaseHoldOff(mergedThenSources(mergedID, sourceIDs));
  // Added before `merging` is cleared and the sync hold is worked out again. The same ids are then
  // held through the pending merge, with no moment in which sync could take the sources.
  // `registerMergeUndo` also looks the merge up here.
  pendingMerges.push_back({mergeID, mergedID, placed, *memento});
  merging.set(std::nullopt);
  holdFromSync();
  environment.log->event(LogCategories::storage, LogEvent::libraryRecordsMerged,
                         {{"count", LogValue::count(std::int64_t(sourceIDs.size()))}});
  host->countMerge(true);
  environment.record(events::recordsMerged(std::int64_t(sourceIDs.size()), usage::lengthBucket(placed.length)));
  host->awaitCopy(mergedID);
  host->filesChanged();
  model_.openRecord().select(mergedID);
  registerMergeUndo(mergeID);
}

void LibraryOutput::mergeEnded(MergeFailure cause, const std::vector<base::UUID>& sourceIDs,
                               const base::UUID& mergedID) {
  MergeHost* host = model_.app().merges();
  if (model_.app().hasRecordStore() && host) host->releaseHoldOff(mergedThenSources(mergedID, sourceIDs));
  merging.set(std::nullopt);
  holdFromSync();
  // The sources are selected again only if the merge's row is still the sole selection; a choice
  // the user made meanwhile stays.
  if (*model_.openRecord().selectedRecords == std::set<base::UUID>{mergedID}) {
    model_.openRecord().selectedRecords.set(std::set<base::UUID>(sourceIDs.begin(), sourceIDs.end()));
  }
  const AppEnvironment& environment = model_.app().environment();
  environment.log->error(LogCategories::storage, ErrorCode::libraryMergeFailed,
                         {{"cause", LogValue::token(causeToken(cause))}});
  if (host) {
    host->countMerge(false);
    host->filesChanged();
  }
  model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
}

void LibraryOutput::registerMergeUndo(const base::UUID& mergeID) {
  // Read once, so that beginning and ending the group stay paired.
  bool ownGroup = host_.isFresh();
  if (ownGroup) model_.undoManager().beginGroup();
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  // The shared target lets `endMerges` drop the undo of all merges in one call; the second ties
  // this step to the merged record.
  std::vector<UndoManager::Target> targets{&model_.mergeUndoTarget()};
  for (const auto& merge : pendingMerges)
    if (merge.mergeID == mergeID) targets.push_back(model_.recordUndoTarget(merge.mergedID));
  // Only the id is kept. The merge is looked up when undo runs, and one made final by then is not
  // found, so nothing happens.
  model_.undoManager().registerUndo(std::move(targets), [weak, mergeID] {
    if (auto model = weak.lock()) model->output().undoMerge(mergeID);
  });
  model_.undoManager().setActionName(model_.undoActionName(LibraryUndoAction::mergeRecords));
  if (ownGroup) model_.undoManager().endGroup();
}

void LibraryOutput::undoMerge(const base::UUID& mergeID) {
  auto pending = std::ranges::find_if(pendingMerges, [&](const PendingMerge& p) { return p.mergeID == mergeID; });
  MergeHost* host = model_.app().merges();
  if (pending == pendingMerges.end() || !model_.app().hasRecordStore() || !host) return;
  const AppEnvironment& environment = model_.app().environment();
  // A copy, because the entry is erased further down while its folders, memento and ids are still
  // needed.
  PendingMerge merge = *pending;
  std::vector<base::UUID> sourceIDs;
  for (const auto& source : merge.placed.sources) sourceIDs.push_back(source.id);

  // The files go back before the store: first the manifests stop saying the merge is final.
  std::size_t back = 0;
  if (markCommitted(merge.placed, false)) {
    for (const auto& source : merge.placed.sources) {
      // Stops at the first source that cannot return, and never writes over a folder already in
      // its place. `back` then counts the sources that did move.
      if (base::files::exists(source.folder) || !base::files::moveWithoutReplacing(source.aside, source.folder)) break;
      ++back;
    }
  }
  if (back < merge.placed.sources.size()) {
    // Only the moved ones go aside again: if the third of three sources failed, `back` is 2 and
    // indexes 0 and 1 are returned.
    for (std::size_t i = 0; i < back; ++i) {
      (void)base::files::moveWithoutReplacing(merge.placed.sources[i].folder, merge.placed.sources[i].aside);
    }
    (void)markCommitted(pending->placed, true);
    environment.log->error(LogCategories::storage, ErrorCode::libraryMergeFailed,
                           {{"cause", LogValue::token(causeToken(std::nullopt))}});
    model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
    std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
    // Posted instead of called, so that the new undo step is registered after this undo has
    // returned and not from within it. The merge is still pending and can be tried again.
    model_.app().mainQueue().post([weak, mergeID] {
      if (auto model = weak.lock()) model->output().registerMergeUndo(mergeID);
    });
    return;
  }

  // From here the iterator is invalid and only the copy may be used.
  pendingMerges.erase(pending);
  host->holdOff(mergedThenSources(merge.mergedID, sourceIDs));
  // If the merged record is open, its folder hold is released and the selection cleared before the
  // folder goes to the Trash.
  if (*model_.openRecord().selection == merge.mergedID) {
    if (model_.openRecord().hold && model_.openRecord().hold->release) model_.openRecord().hold->release();
    model_.openRecord().hold.reset();
    model_.openRecord().selection.set(std::nullopt);
  }
  (void)environment.files.trash->trash(merge.placed.mergedFolder);
  removeHoldings(merge.placed.sources);
  host->undoMerge(merge.memento, merge.mergedID, host_.now());
  host->releaseHoldOff(mergedThenSources(merge.mergedID, sourceIDs));
  // Runs after the erase above, so these records drop out of the held set unless another merge
  // also names them.
  holdFromSync();
  host->filesChanged();
  model_.openRecord().select(sourceIDs.empty() ? std::nullopt : std::optional(sourceIDs.front()));

  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  std::set<base::UUID> again(sourceIDs.begin(), sourceIDs.end());
  std::vector<UndoManager::Target> targets{&model_.mergeUndoTarget()};
  for (const auto& source : sourceIDs) targets.push_back(model_.recordUndoTarget(source));
  // Redo starts a new merge from the source ids, with new merge and record ids, instead of
  // bringing the trashed folder back.
  model_.undoManager().registerUndo(std::move(targets), [weak, again] {
    if (auto model = weak.lock()) model->output().mergeRecords(again);
  });
  model_.undoManager().setActionName(model_.undoActionName(LibraryUndoAction::mergeRecords));
}

void LibraryOutput::endMerges() {
  // The undo steps go first, so none is left that offers to bring back sources already in the
  // Trash.
  model_.undoManager().removeAll(&model_.mergeUndoTarget());
  for (const auto& merge : pendingMerges) endMerge(merge);
  pendingMerges.clear();
  holdFromSync();
}

void LibraryOutput::endMerge(const PendingMerge& merge) {
  auto trash = model_.app().environment().files.trash;
  for (const auto& source : merge.placed.sources) {
    if (trash) (void)trash->trash(source.aside);
    // The sources can no longer come back, so neither can the edits made in them.
    host_.forgetUndoOf(source.id);
  }
  removeHoldings(merge.placed.sources);
}

void LibraryOutput::endMergeOf(const base::UUID& mergedID) {
  bool ended = false;
  for (auto merge = pendingMerges.begin(); merge != pendingMerges.end();) {
    if (merge->mergedID != mergedID) {
      ++merge;
      continue;
    }
    // The files are dealt with while the entry still exists; erasing it then gives the next
    // position to go on from.
    endMerge(*merge);
    merge = pendingMerges.erase(merge);
    ended = true;
  }
  if (ended) holdFromSync();
}

void LibraryOutput::holdFromSync() {
  MergeHost* host = model_.app().merges();
  if (!host) return;
  // The whole set is built anew each time, so callers must update `pendingMerges` and `merging`
  // first. A pending merge of two records and a running one of three hold 3 + 4 = 7 ids; an id in
  // both, such as a merged record being merged again, counts once.
  std::set<base::UUID> held;
  for (const auto& merge : pendingMerges) {
    held.insert(merge.mergedID);
    for (const auto& source : merge.placed.sources) held.insert(source.id);
  }
  if (merging->has_value()) {
    held.insert((*merging)->mergedID);
    held.insert((*merging)->sourceIDs.begin(), (*merging)->sourceIDs.end());
  }
  host->holdFromSync(held);
}

}  // namespace tallowmere
