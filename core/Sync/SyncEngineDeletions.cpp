// Deletions that arrive from the service: judged, then carried out, held for the person, or refused.
#include <algorithm>

#include "base/Files.hpp"
#include "base/Text.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/RecordDeletionCarrier.hpp"
#include "core/Sync/RecordingFileNames.hpp"
#include "core/Sync/SharingSeals.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The state kept once a deletion is settled here: it carries the row's revision, so `applyRow`
// passes over the same row if the feed brings it again.
SyncObjectState deletionTombstone(const SyncObjectRow& row) {
  return {row.kind, row.objectID, row.recordID, row.updatedAt, row.revision, std::nullopt, std::nullopt, true};
}

}  // namespace

// Built on first use and then kept in `proof_`. It is given the clock and not a moment, so the
// time is read whenever the judge asks for it.
DeletionProof& SyncEngine::judge() {
  if (!proof_)
    proof_.emplace(setup_.store, setup_.accountID, setup_.accountKey, setup_.sealer(),
                   [clock = setup_.clock] { return clock->now(); });
  return *proof_;
}

// Remembers each judgement by object and revision, so `applyRecordDeletion` reuses what
// `judgeDeletions` found for the same row. A later revision has another key and is judged afresh;
// a failure is not remembered.
SyncResult<DeletionVerdict> SyncEngine::verdict(const SyncObjectRow& row) {
  const auto key = row.objectID.text() + "/" + std::to_string(row.revision);
  if (auto found = pageVerdicts_.find(key); found != pageVerdicts_.end()) return found->second;
  auto judged = judge().judge(row);
  if (!judged) return std::unexpected(judged.error());
  pageVerdicts_.emplace(key, *judged);
  return *judged;
}

// Runs before any row of a page, or a single looked-up row, is applied. It counts the proved
// record deletions that would remove a live record, because whether they are too many has to be
// known before the first is carried out.
SyncResult<void> SyncEngine::judgeDeletions(const std::vector<SyncObjectRow>& rows) {
  pageVerdicts_.clear();
  holdsMany_ = false;
  const auto held = setup_.held();
  std::int64_t count = 0;
  for (const auto& row : rows) {
    if (row.kind != SyncObjectKind::details || !row.isTombstone()) continue;
    // The same test as in `applyRow`: a row that will be passed over there must not count here.
    if (auto state = setup_.store->sync().syncObject(SyncObjectKind::details, row.objectID);
        state && state->revision >= row.revision)
      continue;
    if (held.contains(row.recordID)) continue;
    auto judged = verdict(row);
    if (!judged) return std::unexpected(judged.error());
    if (!judged->isProved()) continue;
    auto record = setup_.store->record(row.recordID);
    if (!record || record->deletedAt) continue;
    // A deletion the person has already answered no longer counts towards the limit; one still
    // waiting does.
    auto hold = setup_.store->sync().heldDeletion(row.recordID);
    if (!hold || !hold->answer) ++count;
  }
  // Past the limit, the whole batch is held and not just its tail: with five such deletions that
  // have no hold yet, `applyRecordDeletion` holds the first as well as the fifth.
  if (setup_.deletionLimiter->wouldPass(count, setup_.clock->now())) {
    holdsMany_ = true;
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionsHeld,
                      {{"count", marlowgate::LogValue::count(count)}});
  }
  return {};
}

// The record stays. Its state still takes the row's revision, with the code as the reason, so this
// revision is not judged again.
void SyncEngine::refuseDeletion(const SyncObjectRow& row) {
  moveRevision(row, ErrorCode::syncDeletionUnproved);
  setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionUnproved);
  counter_.change([](SyncCounts& counts) { ++counts.deletionsUnproved; });
  ++refusalsMet_;
}

void SyncEngine::holdDeletion(const SyncObjectRow& row, HeldDeletion::Reason reason,
                              const std::optional<base::UUID>& other) {
  const bool made = setup_.store->sync().holdDeletion(row.recordID, row.revision, reason, other, setup_.now());
  moveRevision(row, std::nullopt);
  ++refusalsMet_;
  // Only a newly made hold is logged and counted, so a repeated row does not raise the number.
  // Holds for `many` are logged where the limit is met.
  if (reason == HeldDeletion::Reason::sharedUnproved && made) {
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionUnproved);
    counter_.change([](SyncCounts& counts) { ++counts.deletionsUnproved; });
  }
}

SyncResult<void> SyncEngine::applyObjectDeletion(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  // While the deletion of the whole record is held, deletions of its parts are taken without
  // effect, so that the record is still whole if it is kept.
  if (setup_.store->sync().heldDeletion(row.recordID)) {
    moveRevision(row, std::nullopt);
    return {};
  }
  // Judged directly, since `judgeDeletions` fills the remembered verdicts for details rows only.
  auto judged = judge().judge(row);
  if (!judged) return std::unexpected(judged.error());
  if (!judged->isProved()) {
    // An unproved deletion by the service itself is passed over quietly; one from a computer
    // counts as refused.
    if (row.deviceID == SyncObjectRow::serviceDeviceID())
      moveRevision(row, std::nullopt);
    else
      refuseDeletion(row);
    return {};
  }
  (void)setup_.store->sync().putSyncObject(deletionTombstone(row), setup_.now());
  // For a transcript only the state changes; the document stays in the folder.
  if (row.kind != SyncObjectKind::image) return {};
  auto local = localRecord(row.recordID);
  if (!local) return {};
  const auto folder = local->folder();
  const auto images = folder / "images";
  // Both sides are upper-cased and the dot ends the id, so for an id shortened to ab12, "ab12.png"
  // and "AB12.jpg" match but "ab123.png" does not.
  const auto prefix = base::upperCased(row.objectID.text() + ".");
  for (const auto& name : base::files::listFolder(images).value_or(std::vector<std::string>{}))
    if (base::upperCased(name).starts_with(prefix)) (void)base::files::removeItem(images / name);
  if (auto details = DetailsStore::read(folder); details && setup_.applier)
    setup_.applier->applyFileWritten({RecordFileApplier::FileChange::Details{*details, folder}}, std::nullopt);
  ++outcome.received;
  return {};
}

SyncResult<void> SyncEngine::applyRecordDeletion(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  auto judged = verdict(row);
  if (!judged) return std::unexpected(judged.error());
  auto record = setup_.store->record(row.recordID);
  // With no live record there is nothing to lose, so the tombstone is stored whatever the verdict,
  // and the limit is not touched.
  if (!record || record->deletedAt) {
    (void)setup_.store->sync().putSyncObject(deletionTombstone(row), setup_.now());
    return {};
  }
  if (std::holds_alternative<DeletionVerdict::NotADeletion>(judged->value)) return {};
  if (const auto* unproved = std::get_if<DeletionVerdict::Unproved>(&judged->value)) {
    if (unproved->shared)
      holdDeletion(row, HeldDeletion::Reason::sharedUnproved, unproved->other);
    else
      refuseDeletion(row);
    return {};
  }
  const auto proof = std::get<DeletionVerdict::Proved>(judged->value).proof;
  auto hold = setup_.store->sync().heldDeletion(row.recordID);
  // A record the person chose to keep, or one held among many, is not deleted by a further proved
  // row. A hold for want of proof goes on below unless it was answered with `kept`.
  if (hold && (hold->answer == HeldDeletion::Answer::kept || hold->reason == HeldDeletion::Reason::many)) {
    moveRevision(row, std::nullopt);
    return {};
  }
  // One moment serves `admit`, `withdraw` and `note`, so a withdrawal names the same moment that
  // was admitted.
  const auto now = setup_.clock->now();
  // A deletion held for want of proof is proved now: the limit does not hold it a second time.
  bool admitted = false;
  if (!hold) {
    if (holdsMany_) {
      holdDeletion(row, HeldDeletion::Reason::many, std::nullopt);
      return {};
    }
    // Checked and noted under one lock, so the sharing pass cannot slip in between.
    if (!setup_.deletionLimiter->admit(now)) {
      // The page as a whole was within the limit, but it has been used up since, so this one
      // deletion is logged and held by itself.
      setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionsHeld,
                        {{"count", marlowgate::LogValue::count(1)}});
      holdDeletion(row, HeldDeletion::Reason::many, std::nullopt);
      return {};
    }
    admitted = true;
  }
  RecordDeletionCarrier carrier(setup_.store, setup_.trash, setup_.log, setup_.deviceID, setup_.clock);
  auto carried = carrier.carryOut(row.recordID, row.revision, row.updatedAt);
  if (!carried) {
    // The pass ends here with the tombstone not applied, so the place taken in the limit is given
    // back.
    if (admitted) setup_.deletionLimiter->withdraw(now);
    return std::unexpected(carried.error());
  }
  // Added before `carried` is looked at, so copies kept aside count even when the deletion did not
  // go through.
  outcome.conflictsKept += carried->conflictsKept;
  counter_.change([&](SyncCounts& counts) { counts.conflictsKept += carried->conflictsKept; });
  if (carried->trashed) ++outcome.received;
  if (carried->trashed && carried->conflictsKept > 0) setup_.editKeptAside(row.recordID, true);
  if (!carried->carried) {
    if (admitted) setup_.deletionLimiter->withdraw(now);
    return {};
  }
  // A deletion that had a hold skipped `admit`, but it still counts towards the limit for those
  // that follow.
  if (!admitted) setup_.deletionLimiter->note(now);
  // The hold goes only after the deletion is carried out; a failure above leaves it in place.
  if (hold) (void)setup_.store->sync().removeHeldDeletion(row.recordID, setup_.now());
  if (proof == DeletionVerdict::Proof::pair) (void)setup_.sealer()->passOn(row.recordID);
  return {};
}

SyncResult<void> SyncEngine::applyRecordingFile(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  auto file = recordingFileOf(row.objectID);
  if (!file) {
    if (row.isTombstone()) return {};
    // Only a row is made; the bytes stay on the service until they are needed.
    RecordingFileRow made;
    made.id = row.objectID;
    made.recordID = row.recordID;
    made.kind = row.kind;
    made.fileName = RecordingFileNames::name(row.objectID, row.recordID, row.kind).value_or("");
    made.state = RecordingFileState::onService;
    made.revision = row.revision;
    made.objectSize = row.size;
    made.accountID = setup_.accountID;
    putRecordingFile(made);
    ++outcome.received;
    return {};
  }
  // Recording files keep their revision in their own row, not in a sync state, so `applyRow`'s
  // check does not cover them. With 7 stored, rows 6 and 7 stop here and 8 goes on.
  if (file->revision >= row.revision) return {};
  // Changed in memory only: each outcome below stores it with `putRecordingFile`, while a failed
  // judgement returns without storing, so the row can be judged again.
  file->revision = row.revision;
  if (!row.isTombstone()) {
    // For a file of this computer's own only the revision moves; its state and source stand.
    if (!file->isOwn()) {
      // A copy of an older revision is stale: it goes, and the new one is fetched when needed.
      DownloadedRecordings::remove(*file, setup_.downloadedRecordings);
      file->state = RecordingFileState::onService;
      file->source.reset();
      file->objectSize = row.size;
      file->downloadedAt.reset();
      file->partsDone = 0;
    }
    putRecordingFile(*file);
    ++outcome.received;
    return {};
  }
  if (setup_.store->sync().heldDeletion(row.recordID)) {
    putRecordingFile(*file);
    return {};
  }
  auto judged = judge().judge(row);
  if (!judged) return std::unexpected(judged.error());
  if (!judged->isProved()) {
    putRecordingFile(*file);
    // Counted as in `refuseDeletion`, but without `moveRevision`, as the revision was stored with
    // the file's row just above.
    if (row.deviceID != SyncObjectRow::serviceDeviceID()) {
      setup_.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionUnproved);
      counter_.change([](SyncCounts& counts) { ++counts.deletionsUnproved; });
      ++refusalsMet_;
    }
    return {};
  }
  auto record = setup_.store->record(row.recordID);
  // Only a name of the naming scheme is ever joined to the folder.
  const auto names = RecordingFileNames::candidates(file->kind);
  const bool plainName = std::find(names.begin(), names.end(), file->fileName) != names.end();
  // An own file goes to the trash and is not erased. If a condition fails, the file stays on disk
  // and the row is still marked deleted.
  if (file->isOwn() && record && setup_.trash && plainName)
    (void)setup_.trash->trash(record->folder() / file->fileName);
  if (file->source == RecordingFileSource::downloaded) {
    DownloadedRecordings::remove(*file, setup_.downloadedRecordings);
    file->source.reset();
    file->downloadedAt.reset();
  }
  // The row is kept, marked, so that its revision still stops an older or repeated change.
  file->isDeleted = true;
  file->uploadID.reset();
  putRecordingFile(*file);
  ++outcome.received;
  return {};
}

}  // namespace tallowmere
