/*
 * Makes a received share the account's own: each object of the record is encrypted for the account
 * and uploaded, and then the share is claimed from the service. The kind, ID and revision of each
 * committed upload are collected along the way, since undoing the work needs them. A failed upload
 * or a refused claim takes the collected objects back, while a claim without an answer is
 * remembered together with them, because its outcome is unknown. Discarding such objects later
 * depends on whether the record is live in the local store.
 */
#include "core/Shares/ClaimedShareWriter.hpp"

#include <ranges>

#include "core/Account/DeletionSeal.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Shares/SealerSeals.hpp"
#include "core/Sharing/ShareReceiver.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/AccountMarks.hpp"
#include "core/Sync/DeletionProof.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// One object of a received record as it goes up: what it is, the document it holds, and the
// moment both its binding and its upload carry.
struct ClaimedObject {
  SyncObjectKind kind = SyncObjectKind::details;
  base::UUID objectID;
  std::string formatKind;
  std::int64_t formatVersion = 0;
  // Borrowed from the received record, which must outlive the list.
  const base::Bytes* body = nullptr;
  std::string updatedAt;
};

// Transcript first, then the images in the record's order, the details last: the details name
// the images, so a computer that sees the details finds everything they point at already there.
std::vector<ClaimedObject> claimedObjectsOf(const ShareReceiver& record) {
  std::vector<ClaimedObject> objects;
  const std::string updatedAt = record.updatedAt.text();
  objects.push_back({SyncObjectKind::transcript, record.recordID, FileKinds::transcript().name,
                     FileKinds::transcript().currentVersion, &record.transcriptData, updatedAt});
  // An image carries its own creation time and a fixed format version of 1, while transcript and
  // details share the record's update time.
  for (const auto& image : record.images)
    objects.push_back({SyncObjectKind::image, image.id, "image", 1, &image.data, image.createdAt.text()});
  objects.push_back({SyncObjectKind::details, record.recordID, FileKinds::detailsName, record.detailsVersion(),
                     &record.detailsData, updatedAt});
  return objects;
}

base::Bytes claimedTokenBytes(const ShareKey::Token& token) { return base::Bytes(token.begin(), token.end()); }

// With these two errors the service may have carried out the request even though no usable answer
// came back, so the claim can be treated neither as made nor as refused.
bool claimedNoAnswer(const ServiceError& error) {
  return std::holds_alternative<ServiceUnreachable>(error) || std::holds_alternative<ServiceBadAnswer>(error);
}

}  // namespace

// Stops at the first failure and undoes what was written so far. For a record with two images
// whose second image fails to upload, written holds the transcript and the first image, and those
// two are taken back.
SharesDone ClaimedShareWriter::claimAsOwn(const ShareReceiver& record, const base::UUID& shareID,
                                          const base::Bytes& receipt, const ShareKey::Token& token) {
  const SharesSetup& setup = run_.setup();
  std::vector<Written> written;
  // What every document this computer sends tells the account's other computers.
  AccountMarks marks;
  // If the partners cannot be read, the revision in marks keeps its default and the claim goes on.
  if (auto seen = setup.store->shares().partnersSeen(setup.accountID)) marks.partnersRevision = seen->revision;
  for (const auto& object : claimedObjectsOf(record)) {
    // Kind, IDs, format and moment must match what uploadOwn sends below, since the sealed bytes
    // are tied to these values.
    const ObjectBinding binding{setup.accountID, record.recordID,   std::string(base::toText(object.kind)),
                                object.objectID, object.formatKind, object.formatVersion,
                                object.updatedAt};
    // Marks go into the transcript and details documents; image bytes are sealed unchanged.
    const auto plaintext = object.kind == SyncObjectKind::image ? *object.body : marks.carriedIn(*object.body);
    // A new key and new nonces for each object, since AES-GCM loses its protection when a nonce
    // repeats under the same key.
    auto sealed = ObjectCipher::seal(plaintext, binding, setup.accountKey, SymmetricKey::make(), AESGCM::randomNonce(),
                                     AESGCM::randomNonce());
    if (!sealed) {
      takeBack(written, record.recordID);
      return std::unexpected(ShareRefusal::unreadable);
    }
    auto revision = uploadOwn(object.kind, object.objectID, record.recordID, object.formatKind, object.formatVersion,
                              *sealed, object.updatedAt);
    if (!revision) {
      takeBack(written, record.recordID);
      return std::unexpected(revision.error());
    }
    // Added after the commit, because taking an object back needs the revision the commit
    // returned.
    written.push_back({object.kind, object.objectID, *revision});
  }
  auto claimed = claim(shareID, record.recordID, receipt, token, written);
  // Errors that are not refusals leave the objects in place: had the claim gone through unheard,
  // taking them back would delete a record the account now owns.
  if (!claimed && refusalOf(claimed.error())) takeBack(written, record.recordID);
  return claimed;
}

// Runs in three steps: announce the object and get an address, put the bytes there, then commit by
// upload ID. The size announced is that of the sealed bytes, not of the plaintext. Returns the
// revision from the commit, and an error in any step ends the upload.
ServiceResult<std::int64_t> ClaimedShareWriter::uploadOwn(SyncObjectKind kind, const base::UUID& objectID,
                                                          const base::UUID& recordID, const std::string& formatKind,
                                                          std::int64_t version, const base::Bytes& sealed,
                                                          const std::string& updatedAt) {
  const auto& service = run_.setup().service;
  const SyncUpload upload{
      kind, objectID, recordID, updatedAt, updatedAt, formatKind, version, static_cast<std::int64_t>(sealed.size()), 0};
  auto started = run_.call<StartedUpload>(
      [&](const std::string& accessToken) { return service->objects().startUpload(accessToken, upload); });
  if (!started) return std::unexpected(started.error());
  // The signed address alone authorises the bytes: no token goes with them.
  if (auto put = service->objects().putObject(sealed, started->url); !put) return std::unexpected(put.error());
  return run_.call<std::int64_t>(
      [&](const std::string& accessToken) { return service->objects().commitUpload(accessToken, started->uploadID); });
}

// Must come after the uploads, so that a claimed share already has its objects in the account.
// Success clears any unanswered claim noted for this share; a missing answer notes one, with the
// record and its written objects, so it can be settled later. The error is returned in both
// failing cases.
SharesDone ClaimedShareWriter::claim(const base::UUID& shareID, const base::UUID& recordID, const base::Bytes& receipt,
                                     const ShareKey::Token& token, const std::vector<Written>& written) {
  const auto& service = run_.setup().service;
  const base::Bytes tokenBytes = claimedTokenBytes(token);
  auto claimed = run_.call<ShareMoment>([&](const std::string& accessToken) {
    return service->shares().claimShare(accessToken, shareID, recordID, ShareAnswerWord::notAsked, receipt, tokenBytes,
                                        std::nullopt);
  });
  if (claimed) {
    run_.dropUnansweredClaim(shareID);
    return {};
  }
  if (claimedNoAnswer(claimed.error())) run_.setUnansweredClaim(shareID, UnansweredClaim{recordID, written});
  return std::unexpected(claimed.error());
}

// Best effort: the result of each tombstone is ignored, so one failure does not keep the remaining
// objects from being tried.
void ClaimedShareWriter::takeBack(const std::vector<Written>& written, const base::UUID& recordID) {
  if (written.empty()) return;
  const SharesSetup& setup = run_.setup();
  const std::string deletedAt = run_.nowStamp().text();
  // The reverse of the upload order, so the details go first and do not remain pointing at images
  // already gone.
  for (const auto& object : written | std::views::reverse) {
    // Holds the same deletedAt that is sent with the tombstone, so the seal and the request speak
    // of one moment.
    const DeletionBinding binding{setup.accountID, recordID, std::string(base::toText(object.kind)), object.objectID,
                                  deletedAt};
    std::optional<base::Bytes> seal;
    if (auto made = DeletionSeal::seal(binding, setup.accountKey, AESGCM::randomNonce())) seal = std::move(*made);
    (void)run_.call<std::int64_t>([&](const std::string& accessToken) {
      return setup.service->objects().tombstone(accessToken, object.kind, object.objectID, recordID, object.revision,
                                                deletedAt, seal, {});
    });
  }
}

// Without a live local record the objects are simply taken back. With one, nothing is deleted
// here: at most a held deletion is stored for the person to decide on.
void ClaimedShareWriter::discard(const base::UUID& recordID, const std::vector<Written>& written) {
  const SharesSetup& setup = run_.setup();
  const auto row = setup.store->record(recordID);
  if (!row || row->isDeleted()) {
    takeBack(written, recordID);
    return;
  }
  // The record is live here: its objects make it, so they stay; the person decides on it.
  if (setup.store->sync().heldDeletion(recordID)) return;
  auto sealer = std::make_shared<SealerSeals>(
      DeletionSealer(setup.store, setup.service, setup.accountID, setup.accountKey, setup.authorize));
  // The lambda gets its own copy of the clock and so does not depend on this writer.
  auto clock = setup.clock;
  DeletionProof proof(setup.store, setup.accountID, setup.accountKey, sealer, [clock] { return clock->now(); });
  // Judged on the details object, whose ID is the record's own, with an empty claim. Just the
  // unproved verdict leads to a hold; an error or another verdict leaves the record untouched.
  auto verdict = proof.judge(recordID, SyncObjectKind::details, recordID, DeletionClaim{}, true);
  if (!verdict) return;
  const auto* unproved = std::get_if<DeletionVerdict::Unproved>(&verdict->value);
  if (!unproved) return;
  // Logged once the hold is stored, so the log entry stands for a deletion that is really waiting.
  if (setup.store->sync().holdDeletion(recordID, 0, HeldDeletion::Reason::sharedUnproved, unproved->other,
                                       run_.nowStamp()))
    setup.log->error(LogCategories::cloudSync, ErrorCode::syncDeletionUnproved);
}

}  // namespace tallowmere
