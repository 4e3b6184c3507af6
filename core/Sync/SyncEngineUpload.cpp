// The upload side of a pass: what this computer owes the service, and the sending of it.

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Files.hpp"
#include "base/Random.hpp"
#include "core/Account/DeletionSeal.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/RegularFileSize.hpp"
#include "core/Sync/SharingSeals.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "core/Sync/UploadBasis.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Only local reads pass through here, so a failed store read ends the pass before anything is
// listed or sent.
SyncFailure uploadFailure(const SQLiteFailure&) {
  // A store that cannot be read is local data out of reach, not a reason to send everything.
  return SyncStop::localUnreadable;
}

// Draws a fresh random nonce for each call. AES-GCM must not meet the same nonce twice under one
// key, so a nonce is drawn for each use and not kept.
AESGCM::Nonce uploadNonce() {
  AESGCM::Nonce nonce{};
  auto bytes = base::randomBytes(nonce.size());
  std::copy(bytes.begin(), bytes.end(), nonce.begin());
  return nonce;
}

// Both the status and the code must match. A 409 with another code is sorted by send as an
// ordinary refusal, which does not lead to a lookup of the service's version.
bool isConflict(const ServiceError& error) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused && refused->status == 409 && refused->code == "sync.conflict";
}

}  // namespace

// Compares what the store last recorded as sent with the files on disk and lists, record by
// record, what differs. Deleted records come first, then present ones. It sends nothing, but it
// does replace the shown counts with what it found.
SyncResult<std::vector<SyncEngine::Owed>> SyncEngine::owed() {
  // Taken before the counts are rebuilt, because four of them count events of earlier passes and
  // cannot be worked out again from store and files.
  const auto kept = counter_.get();
  // The store is read again only when something wrote it since the last pass read it.
  const auto mark = setup_.store->sync().writeMark();
  // The mark is taken before the read, so a write that lands during the read leaves the basis with
  // an older mark and the next pass reads again. The old basis is dropped first, so a failed read
  // leaves none behind.
  if (!uploadBasis_ || uploadBasis_->mark() != mark) {
    uploadBasis_.reset();
    auto read = UploadBasis::read(*setup_.store, mark);
    if (!read) return std::unexpected(uploadFailure(read.error()));
    uploadBasis_ = std::move(*read);
    // The facts cache keeps these and drops every other entry.
    setup_.files->keep(uploadBasis_->documentPaths());
  }
  const UploadBasis& known = *uploadBasis_;
  // Hides the member function of the same name within this method: it answers from the basis
  // alone, without the page's held states or a store query, and may give null.
  auto stateOf = [&](SyncObjectKind kind, const base::UUID& id) { return known.state(kind, id); };
  const auto held = setup_.held();

  std::vector<Owed> list;
  for (const auto& row : known.rows()) {
    // Held records are passed over here and in the loop below, so neither their deletion nor their
    // files are listed in this pass.
    if (!row.deletedAt || held.contains(row.id)) continue;
    Owed owed;
    owed.row = row;
    owed.folder = row.folder();
    owed.deleted = true;
    // Revision 0 means the service never confirmed the object to this computer, so there is
    // nothing there to delete. A deleted record with only such states is left out altogether.
    for (const auto* state : known.liveOf(row.id))
      if (state->revision > 0) owed.tombstones.push_back(*state);
    if (!owed.tombstones.empty()) list.push_back(std::move(owed));
  }

  std::int64_t withoutTranscript = 0, tooLarge = 0, missing = 0;
  const auto detailsVersion = FileKinds::recordingDetails().currentVersion;
  const auto transcriptVersion = FileKinds::transcript().currentVersion;
  const std::string newer(toText(ErrorCode::formatNewerVersion));
  const std::string unproved(toText(ErrorCode::syncDeletionUnproved));
  for (const auto& document : known.present()) {
    const RecordRow& row = *document.row;
    if (held.contains(row.id)) continue;
    auto details = setup_.files->facts(document.details, FileFacts::Role::details, document.detailsSeen);
    // Without readable details the whole record waits, its transcript and images too. The same
    // holds for details in a newer format than this program knows.
    if (!details || details->formatVersion > detailsVersion) continue;
    const auto* detailsState = document.detailsState;
    // The newer code is set by writeReceived when it stores a document this program cannot fully
    // read. Sending from here would put an edit over it, so the record is skipped, as it is when
    // its details are already a tombstone or a deletion of it is marked as unproved.
    if (detailsState &&
        (detailsState->lastCode == newer || detailsState->isTombstone || detailsState->lastCode == unproved))
      continue;
    if (known.holdsDeletion(row.id) || details->recordState == "recording") continue;
    Owed owed;
    // The two times are compared as text, for difference and not for order: any change of the
    // file's time since the last confirmed sending makes it owed, even one to an earlier time.
    owed.details = !detailsState || !detailsState->sentUpdatedAt || *detailsState->sentUpdatedAt != details->updatedAt;

    auto transcript = setup_.files->facts(document.transcript, FileFacts::Role::transcript, document.transcriptSeen);
    if (!transcript) {
      // Transcript facts that cannot be had only raise this count; the details and images of the
      // record are still looked at.
      ++withoutTranscript;
    } else {
      const auto* transcriptState = document.transcriptState;
      // A transcript goes out only when it is complete and no transcription is waiting or running
      // for the record, so that a text about to be replaced is not sent.
      const bool sendable =
          transcript->completed && row.state != RecordRow::State::waiting &&
          row.state != RecordRow::State::transcribing && transcript->formatVersion <= transcriptVersion &&
          !(transcriptState && (transcriptState->isTombstone || transcriptState->lastCode == unproved));
      owed.transcript = sendable && (!transcriptState || !transcriptState->sentUpdatedAt ||
                                     *transcriptState->sentUpdatedAt != transcript->updatedAt);
    }

    // Gathers every image the details name, also those already sent, since the loop over the live
    // states below takes an image missing from this set as removed.
    std::set<base::UUID> named;
    for (const auto& image : details->images) {
      named.insert(image.id);
      const auto* imageState = stateOf(SyncObjectKind::image, image.id);
      // An image is sent once and not compared by time: a revision above 0 or a tombstone settles
      // it. A refused image is stored with revision 0 and so is listed again in the next pass.
      if (imageState && (imageState->revision > 0 || imageState->isTombstone)) continue;
      auto size = regularFileSize(document.folder / "images" / image.fileName);
      if (!size)
        ++missing;
      else if (*size <= imageLimit)
        owed.images.push_back(image);
      else
        ++tooLarge;
    }
    // A live image state whose image the details no longer name stands for an image removed here,
    // and the service has to be told.
    for (const auto* state : *document.live)
      if (state->kind == SyncObjectKind::image && !named.contains(state->objectID))
        owed.imageTombstones.push_back(*state);
    if (owed.details || owed.transcript || !owed.images.empty() || !owed.imageTombstones.empty()) {
      owed.row = row;
      owed.folder = document.folder;
      list.push_back(std::move(owed));
    }
  }

  SyncCounts counts;
  for (const auto& owed : list) {
    // Counts objects, not records, and leaves deletions out. A record owing its details and three
    // images adds 4 to the pending uploads and 3 to the pending images.
    counts.pendingUploads +=
        (owed.details ? 1 : 0) + (owed.transcript ? 1 : 0) + static_cast<std::int64_t>(owed.images.size());
    counts.imagesPending += static_cast<std::int64_t>(owed.images.size());
  }
  counts.conflictsKept = kept.conflictsKept;
  counts.objectsUnreadable = kept.objectsUnreadable;
  counts.deletionsUnproved = kept.deletionsUnproved;
  counts.olderVersionsRefused = kept.olderVersionsRefused;
  counts.imagesTooLarge = tooLarge;
  counts.recordsWithoutTranscript = withoutTranscript;
  counts.imagesMissing = missing;
  // Replaces all the counts at once, so any field not filled in above falls back to its default.
  counter_.set(counts);
  return list;
}

// Works through the list one record at a time. An error ends the pass at once, while a refusal of
// a single object is stored by the send methods and lets the pass go on. What was already sent is
// in the store, so the next pass lists only the rest.
SyncResult<void> SyncEngine::uploadPass(SyncPassOutcome& outcome) {
  auto list = owed();
  if (!list) return std::unexpected(list.error());
  if (list->empty()) return {};
  // The progress shown counts records, not objects: a record with ten images moves it by one step.
  const auto total = static_cast<std::int64_t>(list->size());
  setup_.showRecords(SyncStatus{SyncStatus::Syncing{0, total}});
  for (std::int64_t i = 0; i < total; ++i) {
    // Looked at between records, so a record already begun has its remaining sends tried before
    // the pass stops.
    if (cancelled()) return std::unexpected(SyncStop::cancelled);
    auto& owed = (*list)[static_cast<std::size_t>(i)];
    if (owed.deleted) {
      // The deletion of the details goes out before those of the transcript and images, and the
      // others keep their order. If the pass breaks off midway, the record itself is the first
      // thing gone at the service.
      std::stable_partition(owed.tombstones.begin(), owed.tombstones.end(),
                            [](const SyncObjectState& state) { return state.kind == SyncObjectKind::details; });
      for (const auto& state : owed.tombstones)
        if (auto sent = sendTombstone(state); !sent) return std::unexpected(sent.error());
    } else {
      if (owed.details)
        if (auto sent = sendFile(SyncObjectKind::details, owed.row, owed.folder, outcome); !sent)
          return std::unexpected(sent.error());
      if (owed.transcript)
        if (auto sent = sendFile(SyncObjectKind::transcript, owed.row, owed.folder, outcome); !sent)
          return std::unexpected(sent.error());
      for (const auto& image : owed.images)
        if (auto sent = sendImage(image, owed.row, owed.folder, outcome); !sent) return std::unexpected(sent.error());
      // Last, after the details that no longer name these images.
      for (const auto& state : owed.imageTombstones)
        if (auto sent = sendTombstone(state); !sent) return std::unexpected(sent.error());
    }
    setup_.showRecords(SyncStatus{SyncStatus::Syncing{i + 1, total}});
  }
  return {};
}

// Seals one object and takes it through three steps: start, put, commit. The result tells three
// cases apart: sent with the new revision, a conflict the caller must look up, or a refusal with
// its code. An error is returned only for what should end the pass. The store is not touched here;
// the callers record the outcome.
SyncResult<SyncEngine::Sent> SyncEngine::send(SyncObjectKind kind, const base::UUID& objectID,
                                              const base::UUID& recordID, const FileHead& head, std::int64_t base,
                                              const std::optional<ReplacedEdit>& replaced) {
  // Must hold the same values as the row the service will give back: open builds its binding from
  // that row, and a single differing field makes the object unreadable on every computer.
  ObjectBinding binding{setup_.accountID,   recordID,      std::string(base::toText(kind)), objectID, head.kind,
                        head.formatVersion, head.updatedAt};
  const bool document = kind == SyncObjectKind::details || kind == SyncObjectKind::transcript;
  // Only details and transcripts carry this account's marks and the note of a replaced edit, and
  // open takes both out again for these two kinds alone. An image travels as its plain bytes.
  auto plaintext = document ? marksHere().carriedIn(head.data) : head.data;
  if (document && replaced) plaintext = replaced->carriedIn(plaintext);
  // Sealed once, ahead of the three steps, so a put asked again sends the very same bytes and the
  // size announced at the start stays true.
  auto sealed =
      ObjectCipher::seal(plaintext, binding, setup_.accountKey, SymmetricKey::make(), uploadNonce(), uploadNonce());
  if (!sealed) return std::unexpected(SyncStop::writeRefused);
  SyncUpload upload{kind,
                    objectID,
                    recordID,
                    head.createdAt,
                    head.updatedAt,
                    head.kind,
                    head.formatVersion,
                    static_cast<std::int64_t>(sealed->size()),
                    base};
  // The same sorting of a refusal for each of the three steps.
  auto sorted = [this](const ServiceError& error) -> SyncResult<Sent> {
    if (isConflict(error)) return Sent{SentKind::conflict, 0, {}};
    const auto* refused = std::get_if<ServiceRefused>(&error);
    // No answer from the service, or a 401, would meet the next object just the same, so it goes
    // up as an error. Any other refusal concerns this object.
    if (!refused || refused->status == 401) return std::unexpected(SyncFailure(error));
    if (refused->code == storageFullCode) storageFull_ = true;
    return Sent{SentKind::refused, 0, refused->code};
  };
  // Each step is asked again once at once when its answer was cut. A commit that landed unheard is
  // spent, so its second asking is refused; that refusal after a cut is taken as a conflict, whose
  // lookup finds this computer's own version and takes it as sent.
  auto started = askedAgainWhenCut(
      [&] {
        return signedInCall<StartedUpload>(setup_.authorize, [&](const std::string& token) {
          return setup_.service->objects().startUpload(token, upload);
        });
      },
      stop_);
  if (!started) return sorted(started.error());
  auto put = askedAgainWhenCut([&] { return setup_.service->objects().putObject(*sealed, started->url); }, stop_);
  if (!put) return sorted(put.error());
  bool cut = false;
  auto commit = [&] {
    return signedInCall<std::int64_t>(setup_.authorize, [&](const std::string& token) {
      return setup_.service->objects().commitUpload(token, started->uploadID);
    });
  };
  auto revision = commit();
  // Written out rather than left to askedAgainWhenCut, because the sorting below has to know that
  // a cut came before the refusal.
  if (!revision && answerWasCut(revision.error()) && !cancelled()) {
    cut = true;
    revision = commit();
  }
  // For example, a commit is cut, asked again and refused with 404: the first one may have landed,
  // so it counts as a conflict. A 401 says nothing about the upload and goes to the usual sorting.
  if (!revision && cut && std::holds_alternative<ServiceRefused>(revision.error()) && statusOf(revision.error()) != 401)
    return Sent{SentKind::conflict, 0, {}};
  if (!revision) return sorted(revision.error());
  return Sent{SentKind::sent, *revision, {}};
}

// Sends the details or the transcript of one record and stores the result. File and state are read
// anew, since both may have changed after the list was made; whatever no longer qualifies is
// passed over without an error.
SyncResult<void> SyncEngine::sendFile(SyncObjectKind kind, const RecordRow& record, const std::filesystem::path& folder,
                                      SyncPassOutcome& outcome) {
  const auto role = kind == SyncObjectKind::details ? FileFacts::Role::details : FileFacts::Role::transcript;
  auto head = setup_.files->head(folder / documentFileName(kind), role);
  if (!head) return {};
  auto state = setup_.store->sync().syncObject(kind, record.id);
  if (state && state->sentUpdatedAt == head->updatedAt) return {};
  if (kind == SyncObjectKind::details) {
    if (head->formatVersion > FileKinds::recordingDetails().currentVersion) return {};
    if (head->recordState == "recording" || head->recordState == "importing") return {};
  } else if (!head->completed || head->formatVersion > FileKinds::transcript().currentVersion) {
    return {};
  }
  // The revision this edit builds on, 0 for an object not yet known at the service.
  const std::int64_t base = state ? state->revision : 0;
  const auto wonOver = wonOver_.find({kind, record.id});
  auto sent = send(kind, record.id, record.id, *head, base,
                   wonOver == wonOver_.end() ? std::nullopt : std::optional(wonOver->second));
  if (!sent) return std::unexpected(sent.error());
  switch (sent->kind) {
    case SentKind::sent:
      (void)setup_.store->sync().putSyncObject(
          {kind, record.id, record.id, head->updatedAt, sent->revision, std::nullopt, std::nullopt, false},
          setup_.now());
      // Dropped only after a confirmed sending, so the other device's replaced edit is still named
      // when the sending has to be repeated.
      wonOver_.erase({kind, record.id});
      ++outcome.sent;
      lowerPending(false);
      return {};
    case SentKind::refused: {
      // The time last sent is kept and not set to this file's time, so the file still differs from
      // it and stays owed. The refusal's code is stored beside it.
      auto again = setup_.store->sync().syncObject(kind, record.id);
      (void)setup_.store->sync().putSyncObject({kind, record.id, record.id, again ? again->sentUpdatedAt : std::nullopt,
                                                base, setup_.now(), sent->code, false},
                                               setup_.now());
      return {};
    }
    case SentKind::conflict:
      return resolveConflict(kind, *head, record, folder, outcome);
  }
  return {};
}

SyncResult<void> SyncEngine::sendImage(const FileHead::ImageHead& image, const RecordRow& record,
                                       const std::filesystem::path& folder, SyncPassOutcome& outcome) {
  auto bytes = base::files::readFile(folder / "images" / image.fileName);
  // The file went away after it was listed: nothing is stored, and the next pass counts it as
  // missing.
  if (!bytes) return {};
  // An image has no edits, so its creation time also serves as its update time, and the sending
  // below always builds on revision 0.
  FileHead head{std::move(*bytes), "image", 1, image.createdAt, image.createdAt, {}, false, std::nullopt};
  auto sent = send(SyncObjectKind::image, image.id, record.id, head, 0);
  if (!sent) return std::unexpected(sent.error());
  switch (sent->kind) {
    case SentKind::sent:
      (void)setup_.store->sync().putSyncObject({SyncObjectKind::image, image.id, record.id, image.createdAt,
                                                sent->revision, std::nullopt, std::nullopt, false},
                                               setup_.now());
      ++outcome.sent;
      ++outcome.images;
      lowerPending(true);
      return {};
    case SentKind::refused:
      (void)setup_.store->sync().putSyncObject(
          {SyncObjectKind::image, image.id, record.id, std::nullopt, 0, setup_.now(), sent->code, false}, setup_.now());
      return {};
    case SentKind::conflict: {
      // An image id is sent once: the service already has this one, so its row is adopted.
      auto current = call<SyncObjectRow>([&](const std::string& token) {
        return setup_.service->objects().object(token, SyncObjectKind::image, image.id);
      });
      // A failed lookup does not end the pass. No state is stored, so the image is owed again next
      // time.
      if (!current) return {};
      (void)setup_.store->sync().putSyncObject({SyncObjectKind::image, image.id, record.id, current->updatedAt,
                                                current->revision, std::nullopt, std::nullopt, current->isTombstone()},
                                               setup_.now());
      return {};
    }
  }
  return {};
}

// Tells the service that one object is deleted, with a seal made under the account key that other
// computers can check. The state becomes a tombstone only once the service has confirmed it.
SyncResult<void> SyncEngine::sendTombstone(const SyncObjectState& state) {
  // Read once, because the seal is bound to this text and the request must carry the same one.
  const auto deletedAt = setup_.now().text();
  DeletionBinding binding{setup_.accountID, state.recordID, std::string(base::toText(state.kind)), state.objectID,
                          deletedAt};
  auto seal = DeletionSeal::seal(binding, setup_.accountKey, uploadNonce());
  if (!seal) return std::unexpected(SyncStop::writeRefused);
  std::vector<ShareDeletionSeal> shareSeals;
  // Only the deletion of the details takes the record's share seals along. If they cannot be made,
  // nothing is sent, so the deletion does not go out without them.
  if (state.kind == SyncObjectKind::details) {
    auto seals = setup_.sealer()->shareSeals(state.recordID);
    if (!seals) return std::unexpected(seals.error());
    shareSeals = std::move(*seals);
  }
  auto revision = call<std::int64_t>([&](const std::string& token) {
    return setup_.service->objects().tombstone(token, state.kind, state.objectID, state.recordID, state.revision,
                                               deletedAt, *seal, shareSeals);
  });
  if (revision) {
    auto written = state;
    written.revision = *revision;
    written.isTombstone = true;
    (void)setup_.store->sync().putSyncObject(written, setup_.now());
    ++tombstonesSent_;
    return {};
  }
  const auto* refused = std::get_if<ServiceRefused>(&revision.error());
  // Every 409 counts here, whatever its code; any other failure ends the pass.
  if (!refused || refused->status != 409) return std::unexpected(revision.error());
  // The object moved on at the service: take its revision, and send again on it when it lives.
  auto current = call<SyncObjectRow>(
      [&](const std::string& token) { return setup_.service->objects().object(token, state.kind, state.objectID); });
  if (!current) return {};
  auto written = state;
  // Say this computer knew revision 4 and the service stands at 6: 6 is stored and this call ends.
  // If the object still lives there, a later pass sends the deletion on 6; if it is already a
  // tombstone, the state says so and the matter is settled.
  written.revision = current->revision;
  written.isTombstone = current->isTombstone();
  (void)setup_.store->sync().putSyncObject(written, setup_.now());
  return {};
}

// Settles an upload that met another version at the service. In order: a deletion there is taken
// over, identical content is adopted, and otherwise the later edit becomes the document while the
// other is kept as a conflict copy.
SyncResult<void> SyncEngine::resolveConflict(SyncObjectKind kind, const FileHead& head, const RecordRow& record,
                                             const std::filesystem::path& folder, SyncPassOutcome& outcome) {
  auto current = call<SyncObjectRow>(
      [&](const std::string& token) { return setup_.service->objects().object(token, kind, record.id); });
  if (!current) return std::unexpected(current.error());
  // Details and transcripts use the record's id as their object id, so all three must agree before
  // anything from this row touches the folder.
  if (current->kind != kind || current->objectID != record.id || current->recordID != record.id) {
    refuseLookedUp();
    return {};
  }
  if (current->isTombstone()) {
    // A deletion of the details concerns the whole record and goes through the handling for
    // received deletions. A deleted transcript only has its state marked, which keeps owed from
    // offering it again.
    if (kind == SyncObjectKind::details) return applyRecordDeletion(*current, outcome);
    (void)setup_.store->sync().putSyncObject(
        {kind, record.id, record.id, std::nullopt, current->revision, std::nullopt, std::nullopt, true}, setup_.now());
    return {};
  }
  auto bytes = fetch(*current);
  if (!bytes) return std::unexpected(bytes.error());
  // Nothing could be opened or fetched, so there is nothing to compare. Neither version is touched
  // and the stored state stays as it was.
  if (!*bytes) return {};
  // Both must match: equal bytes under another time would leave a stored time that is not the one
  // the service holds.
  if (**bytes == head.data && current->updatedAt == head.updatedAt) {
    // The service holds these very bytes: an upload of ours whose answer was lost. Take its
    // revision; there is nothing to keep beside and nothing to send again.
    (void)setup_.store->sync().putSyncObject(
        {kind, record.id, record.id, head.updatedAt, current->revision, std::nullopt, std::nullopt, false},
        setup_.now());
    lowerPending(false);
    return {};
  }
  auto moment = [](const std::string& text) {
    auto parsed = marlowgate::Timestamp::fromText(text);
    // A time that cannot be read counts as 0, as in receivedMoment, and so loses to any readable
    // time after 1970.
    return parsed ? parsed->millisecondsSince1970 : 0;
  };
  const auto remote = moment(current->updatedAt), local = moment(head.updatedAt);
  bool serviceWins = remote > local;
  if (remote == local) {
    const auto own = lowerIDText(setup_.deviceID), other = lowerIDText(current->deviceID);
    // With equal times the higher lower-case id wins. If this device is 3a and the other b7, the
    // service wins here; on b7 the same comparison lets the local one win, so both end with the
    // same document. With equal ids the local file stays.
    serviceWins = own != other && own < other;
  }
  if (serviceWins) {
    // Asks for the local version to be kept beside, since it never reached the service and this
    // folder may hold its only copy. The file is read and compared again inside, and false means
    // that the local one won there after all.
    auto written = writeReceived(*current, **bytes, folder, true, outcome);
    if (!written) return std::unexpected(written.error());
    if (*written) ++outcome.received;
    return {};
  }
  const auto name = documentFileName(kind);
  // The service's version is on disk before the resend below replaces it there. If the copy cannot
  // be written, nothing is sent over it.
  auto kept = SyncFileWrites::writeConflictCopy(**bytes, folder, name.substr(0, name.size() - 5), current->deviceID,
                                                setup_.clock->now(), *setup_.log);
  if (!kept) return std::unexpected(kept.error());
  keptConflict(outcome);
  // Notes whose edit lost, so the resent document names it and that computer can keep its own edit
  // beside too.
  wonOver(kind, record.id, *current);
  (void)setup_.store->sync().putSyncObject(
      {kind, record.id, record.id, current->updatedAt, current->revision, std::nullopt, std::nullopt, false},
      setup_.now());
  const auto named = wonOver_.find({kind, record.id});
  // Built on the revision just looked up: if the first try went out on 4 and the service stood at
  // 6, this one goes out on 6. It is tried once here, without a second round of conflict handling.
  auto resent = send(kind, record.id, record.id, head, current->revision,
                     named == wonOver_.end() ? std::nullopt : std::optional(named->second));
  if (!resent) return std::unexpected(resent.error());
  if (resent->kind == SentKind::sent) {
    (void)setup_.store->sync().putSyncObject(
        {kind, record.id, record.id, head.updatedAt, resent->revision, std::nullopt, std::nullopt, false},
        setup_.now());
    wonOver_.erase({kind, record.id});
    ++outcome.sent;
  }
  return {};
}

}  // namespace tallowmere
