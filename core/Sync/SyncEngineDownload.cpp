// The download side of a pass: the change feed page by page, each row applied by its kind.
#include <algorithm>
#include <functional>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

bool isUnknownRevision(const ServiceError& error) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused && refused->status == 409 && refused->code == "sync.unknown_revision";
}

std::int64_t downloadMoment(std::string_view text) {
  auto moment = marlowgate::Timestamp::fromText(text);
  return moment ? moment->millisecondsSince1970 : 0;
}

}  // namespace

SyncResult<void> SyncEngine::downloadPass(SyncPassOutcome& outcome) {
  if (auto taken = takeHeldChanges(outcome); !taken) return std::unexpected(taken.error());
  std::int64_t after = setup_.store->sync().syncCursor().revision;
  bool resetDone = false;
  // The page's writes are held only while this pass runs through a page.
  struct PageClosing {
    SyncPageWrites& page;
    ~PageClosing() { page.close(); }
  } closing{page_};
  while (true) {
    if (cancelled()) return std::unexpected(SyncStop::cancelled);
    auto page = call<SyncChangesPage>(
        [&](const std::string& token) { return setup_.service->objects().changes(token, after, pageSize); });
    if (!page) {
      if (isUnknownRevision(page.error()) && !resetDone) {
        (void)setup_.store->sync().resetSyncRevision();
        resetDone = true;
        after = 0;
        continue;
      }
      return std::unexpected(page.error());
    }
    const auto total = static_cast<std::int64_t>(page->changes.size());
    if (total > 0) setup_.showRecords(SyncStatus{SyncStatus::Syncing{0, total}});
    if (auto judged = judgeDeletions(page->changes); !judged) return std::unexpected(judged.error());
    // The page is stored in one transaction at its end: its states, its documents' rows and the
    // cursor; when the pass ends inside it, what was handled so far with the cursor at the last
    // row handled. A row handled again after a crash is passed over by its object's stored
    // revision, or applied again from the same version.
    std::int64_t handled = after;
    page_.open();
    readPageStates(page->changes);
    auto endsInPage = [&](SyncFailure failure) -> SyncResult<void> {
      (void)settlePage(handled);
      return std::unexpected(std::move(failure));
    };
    for (std::int64_t i = 0; i < total; ++i) {
      if (cancelled()) return endsInPage(SyncStop::cancelled);
      const auto& row = page->changes[static_cast<std::size_t>(i)];
      if (auto applied = applyRow(row, outcome); !applied) return endsInPage(applied.error());
      handled = std::max(handled, row.revision);
      setup_.showRecords(SyncStatus{SyncStatus::Syncing{i + 1, total}});
    }
    const std::int64_t next = std::max(total > 0 ? page->changes.back().revision : after, page->nextAfter);
    if (auto stored = settlePage(next); !stored) return stored;
    page_.close();
    if (!page->hasMore) {
      counter_.change([](SyncCounts& counts) { counts.revisionBehind = 0; });
      return {};
    }
    // A page that says more follow but neither brings rows nor moves on would be asked for forever.
    if (total == 0 && next <= after) return std::unexpected(ServiceError{ServiceBadAnswer{}});
    after = next;
  }
}

SyncResult<void> SyncEngine::applyRow(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  if (auto state = stateOf(row.kind, row.objectID); state && state->revision >= row.revision) return {};
  if (setup_.held().contains(row.recordID)) {
    setup_.log->event(LogCategories::cloudSync, LogEvent::syncChangeToMergedSource);
    // Marked, revision kept, so that the change is looked up again once the hold ends.
    auto state = stateOf(row.kind, row.objectID)
                     .value_or(SyncObjectState{row.kind, row.objectID, row.recordID, std::nullopt, 0, std::nullopt,
                                               std::nullopt, false});
    state.lastCode = heldChangeCode;
    putState(state);
    return {};
  }
  switch (row.kind) {
    case SyncObjectKind::details:
      return row.isTombstone() ? outsidePage([&] { return applyRecordDeletion(row, outcome); })
                               : applyDetails(row, outcome);
    case SyncObjectKind::transcript:
      return row.isTombstone() ? outsidePage([&] { return applyObjectDeletion(row, outcome); })
                               : applyTranscript(row, outcome);
    case SyncObjectKind::image:
      return row.isTombstone() ? outsidePage([&] { return applyObjectDeletion(row, outcome); })
                               : applyImage(row, outcome);
    case SyncObjectKind::audio:
    case SyncObjectKind::screen:
    case SyncObjectKind::camera:
      return row.isTombstone() ? outsidePage([&] { return applyRecordingFile(row, outcome); })
                               : applyRecordingFile(row, outcome);
    case SyncObjectKind::other:
      learnFromCheckpoint(row);
      return {};
  }
  return {};
}

SyncResult<void> SyncEngine::outsidePage(const std::function<SyncResult<void>()>& handle) {
  if (!page_.isOpen()) return handle();
  // Deletions read and write the store in many ways of their own: what the page holds so far is
  // stored first, and they write as they go.
  if (auto stored = settlePage(std::nullopt); !stored) return stored;
  page_.close();
  auto handled = handle();
  page_.open();
  return handled;
}

SyncResult<void> SyncEngine::takeHeldChanges(SyncPassOutcome& outcome) {
  const auto held = setup_.held();
  auto marked = setup_.store->sync().readSyncObjectsMarked(heldChangeCode);
  // A mark that cannot be read is no mark: the pass ends rather than leave a change behind.
  if (!marked) return std::unexpected(SyncStop::localUnreadable);
  for (const auto& state : *marked) {
    if (held.contains(state.recordID)) continue;
    auto current = call<SyncObjectRow>(
        [&](const std::string& token) { return setup_.service->objects().object(token, state.kind, state.objectID); });
    // An object the service no longer knows leaves nothing to take; any other failure ends the pass.
    if (!current && statusOf(current.error()) != 404) return std::unexpected(current.error());
    if (current) {
      if (auto judged = judgeDeletions({*current}); !judged) return std::unexpected(judged.error());
      if (auto applied = applyRow(*current, outcome); !applied) return std::unexpected(applied.error());
    }
    // Whatever the row came to, the mark has done its work.
    if (auto after = setup_.store->sync().syncObject(state.kind, state.objectID);
        after && after->lastCode == heldChangeCode) {
      after->lastCode.reset();
      (void)setup_.store->sync().putSyncObject(*after, setup_.now());
    }
  }
  return {};
}

SyncResult<void> SyncEngine::applyDetails(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  if (auto record = setup_.store->record(row.recordID); record && record->deletedAt) {
    auto state = stateOf(SyncObjectKind::details, row.recordID);
    // Deleted here and its tombstone not yet on the service: the deletion goes out, the change
    // is refused.
    if (state && !state->isTombstone && state->revision > 0) {
      moveRevision(row, std::nullopt);
      countRefusedOlder();
      return {};
    }
    if (state) {
      state->revision = row.revision;
    } else {
      state = SyncObjectState{SyncObjectKind::details,
                              row.recordID,
                              row.recordID,
                              row.updatedAt,
                              row.revision,
                              std::nullopt,
                              std::nullopt,
                              false};
    }
    putState(*state);
    return {};
  }
  auto bytes = fetchUnlessOlder(row);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return {};
  auto local = localRecord(row.recordID);
  const auto folder = local ? local->folder() : newFolder(**bytes);
  if (local) {
    auto goesOn = settleLocal(row, **bytes, folder, outcome);
    if (!goesOn) return std::unexpected(goesOn.error());
    if (!*goesOn) return {};
  }
  auto written = writeReceived(row, **bytes, folder, false, outcome);
  if (!written) return std::unexpected(written.error());
  if (!*written) return {};
  ++outcome.received;
  return pullMissing(row.recordID, folder, **bytes, outcome);
}

SyncResult<void> SyncEngine::pullMissing(const base::UUID& recordID, const std::filesystem::path& folder,
                                         base::ByteView written, SyncPassOutcome& outcome) {
  // The details just written, as written: no need to read them back from the disk.
  const std::string_view text = base::textViewOf(written);
  if (auto decoded = marlowgate::VersionedFile::decode(text, FileKinds::recordingDetails())) {
    const auto* details = &decoded->record;
    for (const auto& image : details->images) {
      if (base::files::exists(folder / "images" / image.fileName)) continue;
      auto row = call<SyncObjectRow>([&](const std::string& token) {
        return setup_.service->objects().object(token, SyncObjectKind::image, image.id);
      });
      if (!row || row->isTombstone() || row->kind != SyncObjectKind::image || row->objectID != image.id ||
          row->recordID != details->id)
        continue;
      if (auto applied = applyImage(*row, outcome); !applied) return std::unexpected(applied.error());
    }
  }
  if (base::files::exists(folder / "record-transcript.json")) return {};
  auto row = call<SyncObjectRow>([&](const std::string& token) {
    return setup_.service->objects().object(token, SyncObjectKind::transcript, recordID);
  });
  if (!row || row->isTombstone() || row->kind != SyncObjectKind::transcript || row->objectID != recordID ||
      row->recordID != recordID)
    return {};
  return applyTranscript(*row, outcome);
}

SyncResult<bool> SyncEngine::settleLocal(const SyncObjectRow& row, const base::Bytes& received,
                                         const std::filesystem::path& folder, SyncPassOutcome& outcome) {
  const auto name = documentFileName(row.kind);
  auto head = FileHead::readLocal(folder / name);
  if (std::holds_alternative<FileHead::Unreadable>(head)) return std::unexpected(SyncStop::localUnreadable);
  const auto* found = std::get_if<FileHead>(&head);
  if (!found) return true;  // none, or not one of ours: the write keeps a foreign file beside
  auto state = stateOf(row.kind, row.recordID);
  const bool unchanged = (state && state->sentUpdatedAt == found->updatedAt) || found->updatedAt == row.updatedAt;
  if (unchanged) return true;
  const auto l = downloadMoment(found->updatedAt), r = downloadMoment(row.updatedAt);
  const bool receivedWins = r != l ? r > l : lowerIDText(row.deviceID) >= lowerIDText(setup_.deviceID);
  const auto& keptBytes = receivedWins ? found->data : received;
  const auto& keptFrom = receivedWins ? setup_.deviceID : row.deviceID;
  auto kept = SyncFileWrites::writeConflictCopy(keptBytes, folder, name.substr(0, name.size() - 5), keptFrom,
                                                setup_.clock->now(), *setup_.log);
  if (!kept) return std::unexpected(kept.error());
  keptConflict(outcome);
  if (receivedWins) {
    setup_.editKeptAside(row.recordID, false);
    return true;
  }
  wonOver(row.kind, row.recordID, row);
  putState({row.kind, row.recordID, row.recordID, row.updatedAt, row.revision, std::nullopt, std::nullopt, false});
  return false;
}

SyncResult<void> SyncEngine::applyTranscript(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  auto local = localRecord(row.recordID);
  if (!local) return {};
  if (auto state = stateOf(SyncObjectKind::transcript, row.objectID); state && state->revision >= row.revision)
    return {};
  auto bytes = fetchUnlessOlder(row);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return {};
  const auto folder = local->folder();
  auto goesOn = settleLocal(row, **bytes, folder, outcome);
  if (!goesOn) return std::unexpected(goesOn.error());
  if (!*goesOn) return {};
  auto written = writeReceived(row, **bytes, folder, false, outcome);
  if (!written) return std::unexpected(written.error());
  if (*written) ++outcome.received;
  return {};
}

SyncResult<void> SyncEngine::applyImage(const SyncObjectRow& row, SyncPassOutcome& outcome) {
  auto local = localRecord(row.recordID);
  if (!local) return {};
  const auto folder = local->folder();
  auto details = DetailsStore::read(folder);
  if (!details) return {};
  auto entry = std::find_if(details->images.begin(), details->images.end(),
                            [&](const auto& image) { return image.id == row.objectID; });
  if (entry == details->images.end()) return {};
  if (auto state = stateOf(SyncObjectKind::image, row.objectID); state && state->revision >= row.revision) return {};
  auto bytes = fetchUnlessOlder(row);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return {};
  // Never more than the service takes for an image, whatever the storage sent.
  if (static_cast<std::int64_t>((*bytes)->size()) > imageLimit) return {};
  const auto images = folder / "images";
  if (auto made = base::files::makeFolders(images); !made) return std::unexpected(made.error());
  if (setup_.ownWrites) setup_.ownWrites->note(images / entry->fileName);
  if (auto written = writeDocument(**bytes, images / entry->fileName); !written) return written;
  // The state only once the file is there, so a failed write brings the row again.
  putState({SyncObjectKind::image, row.objectID, row.recordID, row.updatedAt, row.revision, std::nullopt, std::nullopt,
            false});
  documentWritten({SyncObjectKind::details, row.recordID, folder});
  ++outcome.received;
  ++outcome.images;
  return {};
}

}  // namespace tallowmere
