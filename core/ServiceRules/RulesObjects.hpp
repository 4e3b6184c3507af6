#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ObjectService.hpp"
#include "core/Service/RecordingService.hpp"
#include "core/ServiceRules/ObjectDeskHost.hpp"
#include "core/ServiceRules/RulesHolds.hpp"
#include "core/ServiceRules/RulesPart.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere {

// The double's object store as tests see and script it: rows and bodies, download addresses,
// planted and forged rows, and the recording uploads in parts. E-mail arguments as the accounts'.
class RulesObjects final : public RulesPart, public ObjectService, public RecordingService {
 public:
  RulesObjects(RulesGate& gate, ObjectDeskHost& host, RulesHolds& holds)
      : RulesPart(gate), host_(host), holds_(holds) {}

  // The service's calls: recording files in parts and ranged reads of stored objects.
  ServiceResult<base::UUID> startRecordingUpload(const std::string& accessToken,
                                                 const RecordingUpload& upload) override;
  ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string& accessToken,
                                                              const base::UUID& uploadID, std::int64_t from,
                                                              std::int64_t to) override;
  ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string& accessToken,
                                                         const base::UUID& uploadID) override;
  ServiceDone putPart(const base::Bytes& bytes, const std::string& url) override;
  // The same with the body handed over: the part keeps these very bytes, never a copy of them.
  ServiceDone takePart(base::Bytes bytes, const std::string& url);
  ServiceDone abortUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range) override;

  // The service's calls: synced objects: single-object uploads, rows, storage reads, the change feed, tombstones and
  // deletion seals.
  using ObjectService::tombstone;
  ServiceResult<StartedUpload> startUpload(const std::string& accessToken, const SyncUpload& upload) override;
  ServiceResult<std::int64_t> commitUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind, const base::UUID& objectID,
                                        const base::UUID& recordID, std::int64_t baseRevision,
                                        const std::string& deletedAt, const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override;
  ServiceResult<std::int64_t> sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                           const base::UUID& objectID, const base::Bytes& seal,
                                           const std::string& deletedAt) override;
  ServiceResult<SyncObjectRow> object(const std::string& accessToken, SyncObjectKind kind,
                                      const base::UUID& objectID) override;
  ServiceResult<SyncChangesPage> changes(const std::string& accessToken, std::int64_t after,
                                         std::int64_t limit) override;
  ServiceResult<std::int64_t> awaitChanges(const std::string& accessToken, std::int64_t after, std::int64_t waitSeconds,
                                           std::stop_token stop) override;
  ServiceDone putObject(const base::Bytes& bytes, const std::string& url) override;
  // The same with the body handed over by the front, to the address of this token (its path's
  // "/storage/<token>"): the object keeps these very bytes, never a copy of them.
  ServiceDone takeObject(base::Bytes bytes, std::string_view token);
  ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url) override;

  // The starts as the front answers them: the upload, and when it closes unless committed.
  struct OpenedUpload {
    StartedUpload started;
    RulesMoment expiresAt;
    bool operator==(const OpenedUpload&) const = default;
  };
  ServiceResult<OpenedUpload> openUpload(const std::string& accessToken, const SyncUpload& upload);
  struct OpenedRecording {
    base::UUID uploadID;
    RulesMoment expiresAt;
    bool operator==(const OpenedRecording&) const = default;
  };
  ServiceResult<OpenedRecording> openRecordingUpload(const std::string& accessToken, const RecordingUpload& upload);

  // How long an upload stays open unless it is committed: once past, it is refused as missing
  // (400 "sync.upload_missing"; its addresses 403 "storage.refused") and swept away with its parts,
  // staged body and addresses.
  static constexpr std::chrono::seconds defaultUploadLifetime{86'400};
  void setUploadLifetime(std::chrono::seconds lifetime);
  // The bytes an account's stored objects and recordings may hold at most; none (the default): no
  // bound. A start or commit that would pass it is refused 413 "sync.quota_exceeded".
  void setStorageQuota(std::optional<std::int64_t> bytes);
  // Sweeps the uploads past their time now, when one may be due (every call on uploads does so
  // too). From the first call of `takeSweptBodies` on, the bodies swept are kept for it to take.
  void sweepExpiredUploads();
  std::vector<SharedBytes> takeSweptBodies();
  // Where the answer of a commit that landed is looked up once it has left the tables (the
  // service keeps it in its store only): it, none, or why it cannot be reached now (answered 503
  // "service.unavailable", never as a commit that did not happen). Called with the lock held.
  using ReceiptLookup =
      std::function<std::expected<std::optional<RulesCommittedUpload>, std::string>(const base::UUID& uploadID)>;
  void setReceiptLookup(ReceiptLookup lookup);

  // The object store, for tests. E-mail arguments as above.
  struct ObjectSnapshot {
    SyncObjectRow row;
    std::optional<base::Bytes> bytes;
    bool operator==(const ObjectSnapshot&) const = default;
  };
  // Every row of the account's table as stored (no download addresses), in revision order.
  std::vector<SyncObjectRow> objectRows(const std::string& email) const;
  std::optional<ObjectSnapshot> snapshot(const std::string& email, SyncObjectKind kind,
                                         const base::UUID& objectID) const;
  // The recording uploads still open.
  std::int64_t recordingUploadsInProgress() const;
  // Whether the token of a storage address ("/storage/<token>") is a recording part's (the front
  // sends its PUTs to `putPart`).
  bool isPartToken(std::string_view token) const;
  // Every download address handed out so far reads nothing from now on.
  void expireDownloads();
  // The download addresses of the next `count` change pages expire as soon as they are handed out.
  void expireDownloadsInNextChanges(std::int64_t count);
  // Scripting: rows planted without a request or the upload rules, each with the account's next
  // revision (the answer; 0 when nothing was written). Edits run under the lock and must not call
  // the double.
  using RowEdit = std::function<void(SyncObjectRow&)>;
  // Edits the stored row (or a new one of the service's own device, times the double's clock,
  // size 0) and stores it again under its key; a live row keeps its bytes.
  std::int64_t scriptRow(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                         const base::UUID& recordID, const RowEdit& edit = {});
  // `scriptRow` with the row made a tombstone of `deviceID` at the double's clock first.
  std::int64_t scriptTombstone(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                               const base::UUID& recordID, const base::UUID& deviceID, const RowEdit& edit = {});
  // Stores the row and bytes under the row's own key.
  std::int64_t scriptServe(const std::string& email, const ObjectSnapshot& object);
  // Adds a forged feed row: a copy of the stored row, edited, at a new revision, that the store
  // itself never holds.
  std::int64_t scriptChangesRow(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                const RowEdit& edit = {});

 private:
  // The row edited and stored again under its key, with the account's next revision; with the lock held.
  std::int64_t scriptRowHeld(const base::UUID& account, SyncObjectKind kind, const base::UUID& objectID,
                             const base::UUID& recordID, const RowEdit& edit);

  // With the lock held: the sweep when it is due; the one upload dropped when it is past its time
  // (single or in parts), whether or not a sweep is due.
  void sweepWhenDue();
  // With the lock held: the next sweep comes no later than the moment (an upload's end).
  void sweepNoLaterThan(RulesMoment moment);
  void giveOlderUploadsTheirMoment();
  void closeIfExpired(const base::UUID& uploadID);
  // With the lock held: an upload's staged body and addresses go with it.
  void dropUploadHeld(const base::UUID& uploadID);
  void dropRecordingHeld(const base::UUID& uploadID);
  void keepSwept(const SharedBytes& body);
  // A storage write of an object's body to the address whose token `tokenHeld` reads (with the
  // lock held; none: no address of this service).
  ServiceDone storeObject(base::Bytes bytes, const std::function<std::optional<std::string>()>& tokenHeld);
  // With the lock held: the revision the upload's commit took, for a retry of it by the account
  // that made it; none when no commit of it is known (or its answer's time is over).
  ServiceResult<std::optional<std::int64_t>> committedRevision(const base::UUID& uploadID,
                                                               const base::UUID& accountID) const;
  // With the lock held: what the upload's commit answered, for a retry of it.
  void rememberCommit(const base::UUID& uploadID, const base::UUID& accountID, std::int64_t revision);
  // With the lock held: the refusal of an account's upload that would take its stored bytes past
  // the quota; `replaced` the object key whose bytes the upload would replace.
  ServiceDone refuseOverQuota(const base::UUID& accountID, const std::string& replaced, std::int64_t size) const;
  // With the lock held: the refusal of a recording's commit past the quota, the upload dropped.
  ServiceDone commitWithinQuota(const base::UUID& accountID, const base::UUID& uploadID);
  RulesMoment expiryFromNow() const;

  ObjectDeskHost& host_;
  RulesHolds& holds_;
  // Under the gate's lock. The addresses are memory only (a keeper keeps none of an upload's
  // single address, and a start sweeps part addresses no open upload owns).
  std::chrono::seconds uploadLifetime_ = defaultUploadLifetime;
  std::optional<std::int64_t> storageQuota_;
  // Written under the lock, read off it too by `sweepExpiredUploads`.
  std::atomic<RulesMoment> nextSweep_{};
  std::map<base::UUID, std::string> uploadAddresses_;             // upload id → its address token
  std::map<base::UUID, std::vector<std::string>> partAddresses_;  // upload id → its part tokens
  bool keepsSwept_ = false;
  std::vector<SharedBytes> swept_;
  ReceiptLookup receiptLookup_;
};

}  // namespace tallowmere
