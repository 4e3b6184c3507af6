/*
 * Keeps one sealed object per account on the service that states the partners revision reached and
 * its digest. `raise` loops over `read` and `write`: the object revision found by the read becomes
 * the base of the write, which lets the service refuse a write that another one has overtaken.
 * Revisions read or committed are also noted in the local store, where `seenHere` looks them up.
 */
#include "core/Shares/PartnersCheckpointCalls.hpp"

#include <string>

#include "core/Service/ObjectService.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceError.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

// Counts all writes, the first included.
constexpr int checkpointWritesAtMost = 3;

bool isWriteConflict(const SharesFailure& failure) {
  const auto* refused = refusalOf(failure);
  return refused && refused->status == 409 && refused->code == "sync.conflict";
}

}  // namespace

SharesResult<PartnersCheckpointCalls::Read> PartnersCheckpointCalls::read() {
  const SharesSetup& setup = run_.setup();
  const auto id = PartnersCheckpoint::objectID(setup.accountID);
  auto row = run_.call<SyncObjectRow>(
      [&](const std::string& token) { return setup.service->objects().object(token, SyncObjectKind::other, id); });
  // No object yet is a success without a checkpoint, which lets `raise` write the first one.
  if (!row && statusOf(row.error()) == 404) return Read{};
  if (!row) return std::unexpected(row.error());
  // Once written it is only ever raised: a tombstone in its place is the service's doing.
  if (row->isTombstone() || row->kind != SyncObjectKind::other || row->objectID != id || row->recordID != id ||
      !row->downloadURL)
    return std::unexpected(ShareRefusal::unreadable);
  auto body = setup.service->objects().getObjectUpTo(*row->downloadURL, PartnersCheckpoint::mostSealedBytes);
  if (!body) return std::unexpected(body.error());
  // The size is checked again on the bytes received, before they are opened.
  if (!*body || static_cast<std::int64_t>((*body)->size()) > PartnersCheckpoint::mostSealedBytes)
    return std::unexpected(ServiceError(ServiceBadAnswer{}));
  auto opened = PartnersCheckpoint::open(**body, setup.accountKey, setup.accountID);
  if (!opened) return std::unexpected(ShareRefusal::unreadable);
  // Noted only after the seal has opened under this account's key and id.
  noteSeen(opened->partnersRevision);
  return Read{std::move(*opened), row->revision};
}

bool PartnersCheckpointCalls::seenHere() const {
  const SharesSetup& setup = run_.setup();
  return setup.store && setup.store->shares().partnersSeen(PartnersCheckpoint::objectID(setup.accountID));
}

// Stored with an empty digest, which `raise` declines to write out. The result is dropped on
// purpose of the cast, so a failed note does not fail the read or write around it.
void PartnersCheckpointCalls::noteSeen(std::int64_t partnersRevision) const {
  const SharesSetup& setup = run_.setup();
  if (setup.store)
    (void)setup.store->shares().notePartnersSeen(PartnersCheckpoint::objectID(setup.accountID),
                                                 PartnersSeen{partnersRevision, {}});
}

SharesDone PartnersCheckpointCalls::raise(const PartnersSeen& seen) {
  // A revision known only from another computer's word has no digest to vouch for here.
  if (seen.revision < 1 || seen.digest.empty()) return {};
  // Example: the read finds object revision 4 and another computer commits 5 first, so the write
  // is refused as a conflict. The next round reads 5 and either finds the checkpoint high enough
  // or writes on base 5. A conflict on the third write is returned, and any other failure is
  // returned at once.
  for (int attempt = 1;; ++attempt) {
    auto current = read();
    if (!current) return std::unexpected(current.error());
    // Keeps the checkpoint from going down: with 7 stored and 5 seen, nothing is written.
    if (current->checkpoint && current->checkpoint->partnersRevision >= seen.revision) return {};
    PartnersCheckpoint raised;
    raised.partnersRevision = seen.revision;
    raised.partnersDigest = seen.digest;
    auto written = write(raised, current->objectRevision);
    if (written || !isWriteConflict(written.error()) || attempt == checkpointWritesAtMost) return written;
  }
}

SharesDone PartnersCheckpointCalls::write(const PartnersCheckpoint& checkpoint, std::int64_t baseRevision) {
  const SharesSetup& setup = run_.setup();
  auto sealed = checkpoint.seal(setup.accountKey, setup.accountID);
  if (!sealed) return std::unexpected(ShareRefusal::unreadable);
  // The same id serves as object id and record id below, and `read` rejects a row where either
  // differs.
  const auto id = PartnersCheckpoint::objectID(setup.accountID);
  const auto now = run_.nowStamp().text();
  const SyncUpload upload{SyncObjectKind::other,
                          id,
                          id,
                          now,
                          now,
                          std::string(PartnersCheckpoint::formatKind),
                          PartnersCheckpoint::currentVersion,
                          static_cast<std::int64_t>(sealed->size()),
                          baseRevision};
  auto started = run_.call<StartedUpload>(
      [&](const std::string& token) { return setup.service->objects().startUpload(token, upload); });
  if (!started) return std::unexpected(started.error());
  if (auto put = setup.service->objects().putObject(*sealed, started->url); !put) return std::unexpected(put.error());
  auto committed = run_.call<std::int64_t>(
      [&](const std::string& token) { return setup.service->objects().commitUpload(token, started->uploadID); });
  if (!committed) return std::unexpected(committed.error());
  // Reached only after the commit, so a write that failed on the way notes nothing.
  noteSeen(checkpoint.partnersRevision);
  return {};
}

}  // namespace tallowmere
