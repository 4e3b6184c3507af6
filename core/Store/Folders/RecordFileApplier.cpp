/*
 * Applies a written details, result or transcript file to the store's row for its record, together
 * with the links and index entries that depend on it. Local writes are noted as the program's own
 * and queued, with waiting details merged per record; applyFileWritten and applySyncBatch instead
 * run at once on the store queue. These paths meet in applyInside, which works within the caller's
 * transaction. Attendee signatures gathered there reach the shared cache only after the
 * transaction is done, so the cache does not run ahead of the rows.
 */
#include "core/Store/Folders/RecordFileApplier.hpp"

#include <vector>

#include "base/Expected.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Folders/ReceivedBlock.hpp"
#include "core/Store/Folders/RecordDerivation.hpp"
#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/People/RecordStoreSpeakers.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/RecordStoreImages.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncBatch.hpp"
#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

using marlowgate::Timestamp;
using State = RecordRow::State;

namespace {

// True only if every source named by the details has its track file. A recording without sources
// has no audio, and a file that cannot be checked counts as missing.
bool audioPresent(const RecordingDetails& details, const std::filesystem::path& folder) {
  const auto sources = details.audioSources();
  if (sources.empty()) return false;
  std::error_code error;
  for (auto source : sources)
    if (!std::filesystem::exists(folder / trackFileName(source), error)) return false;
  return true;
}

// Keeps a failed read apart from an absent row: the first is an error, the second an empty
// optional, which the callers treat differently.
SQLResult<std::optional<RecordRow>> readRow(SQLiteConnection& db, const base::UUID& id) {
  auto rows = RecordRows::readRecords(db, "id = ?", {stored::id(id)});
  if (!rows) return std::unexpected(rows.error());
  if (rows->rows.empty()) return std::optional<RecordRow>();
  return std::optional<RecordRow>(rows->rows.front());
}

}  // namespace

// Works for any alternative that has a folder member. The reference points into this change, so it
// must not outlive it.
const std::filesystem::path& RecordFileApplier::FileChange::folder() const {
  return std::visit([](const auto& c) -> const std::filesystem::path& { return c.folder; }, value);
}

// The id comes from the file's contents, not from the folder's name.
base::UUID RecordFileApplier::FileChange::recordID() const {
  if (const auto* d = std::get_if<Details>(&value)) return d->details.id;
  if (const auto* r = std::get_if<Result>(&value)) return r->result.recordingID;
  return std::get<TranscriptFile>(value).transcript.recordingID;
}

std::string RecordFileApplier::FileChange::fileName() const {
  if (std::holds_alternative<Details>(value)) return "details.json";
  if (std::holds_alternative<Result>(value)) return "transcription.json";
  return "record-transcript.json";
}

RecordFileApplier::RecordFileApplier(std::shared_ptr<RecordStore> store, OwnWrites& ownWrites,
                                     std::shared_ptr<const base::Clock> clock, const TranscriptStore& transcripts)
    : store_(std::move(store)), ownWrites_(ownWrites), clock_(std::move(clock)), transcripts_(transcripts) {}

// Queued blocks capture this, so they must have run before the members they use are destroyed.
RecordFileApplier::~RecordFileApplier() { store_->waitForWrites(); }

// One id:name line per present attendee, in their order, so adding, removing, renaming or
// reordering attendees changes the text. Two attendees a and b named Ann and Bo give "a:Ann" and
// "b:Bo" on two lines.
std::string RecordFileApplier::attendeeSignature(const RecordingDetails& details) {
  std::string signature;
  for (const auto& attendee : details.presentAttendees()) {
    if (!signature.empty()) signature += '\n';
    signature += attendee.id.text() + ":" + attendee.name;
  }
  return signature;
}

void RecordFileApplier::recordFileWritten(FileChange change, std::optional<RecordStore::Edit> edit) {
  // Noted before anything is queued, so the note is already there when the store work begins.
  ownWrites_.note(change.folder() / change.fileName());
  if (!std::holds_alternative<FileChange::Details>(change.value)) {
    // Results and transcripts are queued one by one and not merged, so they are applied in the
    // order they were handed in.
    store_->async([this, change = std::move(change), edit] { applyOnQueue(change, edit); });
    return;
  }
  // The title and attendee edits of details are found by comparison, so `edit` is not kept.
  const auto id = change.recordID();
  // The lookup and the replacement happen under one lock, so exactly one block is queued for a
  // waiting record. Three details writes before the queue gets to them leave the third in the map
  // and one block to apply it. The id is read beforehand because the change is moved into the map.
  const bool waiting = pendingDetails_.change([&](auto& pending) {
    const bool had = pending.contains(id);
    pending.insert_or_assign(id, std::move(change));
    return had;
  });
  if (waiting) return;  // the queued block will apply these newer details
  store_->async([this, id] {
    // Taking the entry out under the lock means that a write arriving from now on finds nothing
    // waiting and queues a block of its own.
    auto newest = pendingDetails_.change([&](auto& pending) -> std::optional<FileChange> {
      auto node = pending.extract(id);
      // The entry is gone if the record was discarded after this block was queued.
      if (node.empty()) return std::nullopt;
      return std::move(node.mapped());
    });
    if (newest) applyOnQueue(*newest, std::nullopt);
  });
}

RecordStore::Outcome RecordFileApplier::recordDiscarded(const base::UUID& recordID,
                                                        const marlowgate::Timestamp& moment) {
  // Details still waiting are dropped before the tombstone, so their queued block finds nothing to
  // apply to the discarded record.
  pendingDetails_.change([&](auto& pending) { pending.erase(recordID); });
  return store_->edits().tombstone(recordID, moment);
}

// Waits for the store queue and applies the change before returning. Details given here bypass the
// waiting map.
void RecordFileApplier::applyFileWritten(const FileChange& change, std::optional<RecordStore::Edit> edit) {
  store_->sync([&] { applyOnQueue(change, edit); });
}

RecordStore::Outcome RecordFileApplier::applySyncBatch(const SyncBatch& batch, const marlowgate::Timestamp& writeTime) {
  auto outcome = RecordStore::Outcome::failed;
  store_->sync([&] {
    // One map serves the whole batch. If two changes carry details of the same record, the second
    // is compared with the links the first one made, though the cache does not know them yet.
    Signatures linked;
    outcome = store_->sync().transactSyncBatch(batch, writeTime, [&](SQLiteConnection& db, const FileChange& change) {
      return applyInside(db, change, std::nullopt, linked);
    });
    if (outcome == RecordStore::Outcome::done) keepSignatures(linked);
  });
  return outcome;
}

void RecordFileApplier::applyOnQueue(const FileChange& change, std::optional<RecordStore::Edit> edit) {
  Signatures linked;
  const auto outcome = store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
    // Starts empty so that the map describes only what this pass through the transaction has
    // linked.
    linked.clear();
    return applyInside(db, change, edit, linked);
  });
  if (outcome == RecordStore::Outcome::done) keepSignatures(linked);
}

// Touches the cache without a lock; it is called on the store queue, where applyInside reads the
// same cache.
void RecordFileApplier::keepSignatures(const Signatures& linked) {
  for (const auto& [id, signature] : linked) syncedAttendees_[id] = signature;
}

// Runs inside a transaction opened by the caller. An error is returned rather than handled, and
// false means that nothing worth reporting changed or that there was no row to update.
SQLResult<bool> RecordFileApplier::applyInside(SQLiteConnection& db, const FileChange& change,
                                               std::optional<RecordStore::Edit> edit, Signatures& linked) {
  const auto now = Timestamp::inLocalZone(clock_->now());
  const auto deviceID = store_->deviceID();
  const auto id = change.recordID();

  // Updates an existing row only; a result for an unknown record is left out without an error.
  auto applyResult = [&](SQLiteConnection& db, const TranscriptionResult& result) -> SQLResult<bool> {
    auto found = readRow(db, id);
    if (!found) return std::unexpected(found.error());
    if (!*found) return false;
    auto row = **found;
    row.engine = result.engine;
    row.voices = static_cast<std::int64_t>(TranscriptionState::voicesNeedingAttention(result).size());
    row.updatedAt = now;
    row.deviceID = deviceID;
    switch (result.state) {
      case TranscriptionResult::State::inProgress:
        row.state = State::transcribing;
        row.failureCode.reset();
        break;
      case TranscriptionResult::State::complete:
        row.failureCode.reset();
        // A late or repeated complete result must not undo progress with names: a held or named
        // row keeps its state, while a transcribing one becomes transcribed.
        if (row.state != State::held && row.state != State::named) row.state = State::transcribed;
        // Fills the time only when it is empty, so a transcript's own time is not replaced by the
        // result's.
        if (!row.transcriptUpdatedAt) row.transcriptUpdatedAt = result.completedAt.value_or(result.updatedAt);
        break;
      case TranscriptionResult::State::failed:
        row.state = State::failed;
        row.failureCode = result.failure ? std::optional(result.failure->code) : std::nullopt;
        break;
    }
    RETURN_IF_FAILED(RecordRows::updateRecord(db, row));
    return true;
  };

  auto applyTranscript = [&](SQLiteConnection& db, const Transcript& transcript,
                             const std::filesystem::path& folder) -> SQLResult<bool> {
    auto found = readRow(db, id);
    if (!found) return std::unexpected(found.error());
    if (!*found) return false;
    auto row = **found;
    row.voices = static_cast<std::int64_t>(transcript.voicesNeedingAttention().size());
    row.voicesNamed = transcript.voicesNamed();
    row.voicesNotParticipant = transcript.voicesNotParticipant();
    row.transcriptUpdatedAt = transcript.updatedAt;
    row.updatedAt = now;
    row.deviceID = deviceID;
    std::error_code error;
    // Decides who owns the state. With a result file beside it, a transcript with gaps updates
    // counts and time only; without one, the transcript is all there is and sets the state even
    // with gaps.
    const bool hasResult = std::filesystem::exists(folder / "transcription.json", error);
    // A partial transcript written while the engine still works leaves the state to the result.
    if (transcript.gaps.empty() || !hasResult) {
      if (!transcript.heldAt)
        row.state = State::transcribed;
      else
        row.state = transcript.voicesNeedingNames().empty() ? State::named : State::held;
      // A failure code belongs to a result, so it goes only when no result file is there to
      // account for it.
      if (!hasResult) row.failureCode.reset();
    }
    // The same time is given to the index below. Row and entries change in one transaction, so the
    // stamp does not claim an indexing that was rolled back.
    row.indexedAt = transcript.updatedAt;
    RETURN_IF_FAILED(RecordRows::updateRecord(db, row));
    RETURN_IF_FAILED(RecordStoreSpeakers{deviceID}.syncSpeakerLinks(db, id, transcript, now));

    const auto details = DetailsStore::read(folder);
    // If the details cannot be read, the transcript is indexed without cuts and with the length
    // the row already has.
    const auto cuts = details ? details->cuts : std::vector<RecordingDetails::Cut>{};
    const double length = details ? details->length.value : row.length;
    // Read after the speaker links are synced, so the index is built from the links this
    // transcript has just produced.
    auto people = RecordStoreIndex::peopleFor(db, transcript);
    if (!people) return std::unexpected(people.error());
    RETURN_IF_FAILED(RecordStoreIndex::replace(db, id, RecordStoreIndex::turns(transcript, cuts, length, *people),
                                               transcript.updatedAt));
    store_->raiseEdit(id, edit.value_or(RecordStore::Edit::transcript));
    return true;
  };

  auto applyDetails = [&](SQLiteConnection& db, const RecordingDetails& details,
                          const std::filesystem::path& folder) -> SQLResult<bool> {
    const bool audio = audioPresent(details, folder);
    const auto signature = attendeeSignature(details);
    const RecordStorePeople people{deviceID};
    auto found = readRow(db, id);
    if (!found) return std::unexpected(found.error());
    // First sight of the record. No transcription state is passed in, so the new row's state comes
    // from the details alone, and a later result or transcript moves it on.
    if (!*found) {
      RecordDerivation::Inputs in;
      in.id = id;
      in.details = details;
      in.folder = folder;
      in.audioPresent = audio;
      in.now = now;
      in.deviceID = deviceID;
      RETURN_IF_FAILED(RecordRows::insertRecord(db, RecordDerivation::row(in, transcripts_)));
      RETURN_IF_FAILED(store_->shares().syncReceived(id, receivedBlock(details), db));
      RETURN_IF_FAILED(people.syncAttendeeLinks(db, id, details, now));
      linked[id] = signature;
      return true;
    }
    auto row = **found;
    // The row as stored, kept for the comparisons below that decide which edits to raise and what
    // to return.
    const auto kept = row;
    row.title = details.title;
    row.startedAt = details.startedAt;
    row.source = details.source;
    row.hasVideo = details.screen && !details.screen->removedAt;
    row.hasCameraVideo = details.camera && !details.camera->removedAt;
    row.imageCount = static_cast<std::int64_t>(details.images.size());
    row.imageStack = RecordDerivation::stack(details, folder);
    RETURN_IF_FAILED(RecordStoreImages{deviceID}.syncImages(db, id, details, now));
    RETURN_IF_FAILED(store_->shares().syncReceived(id, receivedBlock(details), db));
    row.length = details.length.value;
    row.detailsUpdatedAt = details.updatedAt;
    row.updatedAt = now;
    row.deviceID = deviceID;
    row.folderPath = RecordDerivation::standardised(folder).string();
    row.availability = RecordRow::Availability::present;
    row.audioAvailable = audio;
    switch (details.state) {
      case RecordingDetails::State::recording:
        row.state = State::recording;
        break;
      case RecordingDetails::State::importing:
        row.state = State::importing;
        break;
      case RecordingDetails::State::finished:
        // Finished details only move a row on from the states that precede transcription. Renaming
        // a record that is already named leaves it named, while a row still at recording becomes
        // waiting or stopped.
        if (row.state == State::recording || row.state == State::waiting || row.state == State::stopped ||
            row.state == State::importing)
          row.state = details.isStoppedAtMaximumAwaitingTranscribe() ? State::stopped : State::waiting;
        break;
    }
    // Links made earlier in the same transaction come first: they are what the rows hold now.
    std::optional<std::string> cachedSignature;
    if (auto inside = linked.find(id); inside != linked.end())
      cachedSignature = inside->second;
    else if (auto cached = syncedAttendees_.find(id); cached != syncedAttendees_.end())
      cachedSignature = cached->second;
    // Edits are raised only for a row that has a Markdown state. The names are compared before the
    // attendee links are synced, while the database still holds the earlier ones.
    if (row.markdownState) {
      if (row.title != kept.title) store_->raiseEdit(id, RecordStore::Edit::title);
      auto differ = RecordStorePeople::attendeeNamesDiffer(db, id, details, cachedSignature, signature);
      if (!differ) return std::unexpected(differ.error());
      if (*differ) store_->raiseEdit(id, RecordStore::Edit::attendees);
    }
    RETURN_IF_FAILED(RecordRows::updateRecord(db, row));
    // An unset signature equals no text, not even an empty one, so the first details seen for an
    // existing record sync its links. With equal signatures the link work is skipped; the row has
    // been updated either way, and the answer is true only if one of the listed fields changed.
    if (cachedSignature == signature) {
      return row.title != kept.title || row.state != kept.state ||
             kept.availability != RecordRow::Availability::present || row.audioAvailable != kept.audioAvailable ||
             row.folderPath != kept.folderPath || row.hasVideo != kept.hasVideo;
    }
    RETURN_IF_FAILED(people.syncAttendeeLinks(db, id, details, now));
    // Recorded for this transaction only; keepSignatures moves it to the cache once the commit is
    // done.
    linked[id] = signature;
    return true;
  };

  if (const auto* d = std::get_if<FileChange::Details>(&change.value)) return applyDetails(db, d->details, d->folder);
  if (const auto* r = std::get_if<FileChange::Result>(&change.value)) return applyResult(db, r->result);
  const auto& t = std::get<FileChange::TranscriptFile>(change.value);
  return applyTranscript(db, t.transcript, t.folder);
}

}  // namespace tallowmere
