// The double's object store: single-object uploads, rows, storage reads and writes, tombstones and
// deletion seals.

#include <algorithm>
#include <mutex>

#include "base/EnumText.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

// Stores each account's sync objects, their tombstones and their deletion seals. An upload takes
// three steps: `openUpload` notes it as pending and signs an address, `storeObject` stages the
// body put there, and `commitUpload` checks it against the declaration and moves it into
// `objects`. Reads go through signed addresses in `readStorage`. Deleting swaps the row for one
// without bytes, to which `sealDeletion` can add a seal later. The steps meet only in the data
// tables, which they use under the gate's lock, and a changed row takes the account's next
// revision.
std::string fakeObjectsPath(SyncObjectKind kind, const base::UUID& objectID) {
  return "/v1/objects/" + std::string(base::toText(kind)) + "/" + Wire::idText(objectID);
}

// Null both when the account has no table yet and when the key is unknown; looking up with `find`
// makes no empty table on the way. The pointer reaches into the table, so use it under the lock
// and before the table changes.
const RulesStored* fakeObjectsStored(const RulesDataTables& data, const base::UUID& account, const std::string& key) {
  auto table = data.objects.find(account);
  if (table == data.objects.end()) return nullptr;
  auto stored = table->second.find(key);
  return stored == table->second.end() ? nullptr : &stored->second;
}

// The declared size and identity of a single-object upload: no object has fewer than no bytes.
ServiceDone fakeObjectsCheckDeclared(const SyncUpload& upload) {
  if (upload.size < 0) return rulesRefusal(400, "sync.size_invalid");
  // An image has an id of its own within its record, while other kinds must carry the record's id
  // as theirs. The two groups have separate size limits, and a size exactly at the limit passes.
  if (upload.kind == SyncObjectKind::image) {
    if (upload.size > ServiceRules::mostImageBytes) return rulesRefusal(413, "sync.too_large");
    return {};
  }
  if (upload.objectID != upload.recordID) return rulesRefusal(400, "request.invalid");
  if (upload.size > ServiceRules::mostObjectBytes) return rulesRefusal(413, "sync.too_large");
  return {};
}

ServiceDone fakeObjectsCheckSeals(const std::optional<base::Bytes>& seal,
                                  const std::vector<ShareDeletionSeal>& shareSeals) {
  // Only count and lengths are judged here, and one seal of the wrong length refuses the whole
  // request. No seals at all is fine.
  if (shareSeals.size() > ServiceRules::mostShareSeals) return rulesRefusal(400, "request.invalid");
  if (seal && seal->size() != ServiceRules::ownSealBytes) return rulesRefusal(400, "request.invalid");
  for (const auto& shareSeal : shareSeals)
    if (shareSeal.seal.size() != ServiceRules::shareSealBytes) return rulesRefusal(400, "request.invalid");
  return {};
}

}  // namespace

ServiceResult<StartedUpload> RulesObjects::startUpload(const std::string& accessToken, const SyncUpload& upload) {
  auto opened = openUpload(accessToken, upload);
  if (!opened) return std::unexpected(opened.error());
  return opened->started;
}

ServiceResult<RulesObjects::OpenedUpload> RulesObjects::openUpload(const std::string& accessToken,
                                                                   const SyncUpload& upload) {
  // Told before anything is checked, so the knobs also hear of starts that are then refused.
  gate_.ruleKnobs().uploadStarting(upload);
  if (auto logged =
          gate_.take("POST", fakeObjectsPath(upload.kind, upload.objectID) + "/uploads", Wire::uploadStart(upload));
      !logged)
    return std::unexpected(logged.error());

  // Made before the lock: a refused start spends nothing but its random bytes.
  const std::string objectKey = tableKey(upload.kind, upload.objectID);
  const base::UUID uploadID = base::UUID::random();
  const std::string key = "uploads/" + Wire::idText(uploadID);
  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<OpenedUpload> {
    sweepWhenDue();
    if (auto declared = fakeObjectsCheckDeclared(upload); !declared) return std::unexpected(declared.error());
    if (auto ahead = refuseAhead(upload.updatedAt, gate_.now()); !ahead) return std::unexpected(ahead.error());
    // Null for an object the account has not stored yet; `checkBase` decides what base revision
    // fits that case.
    const RulesStored* existing = fakeObjectsStored(host_.dataTables(), who.accountID, objectKey);
    if (auto base = checkBase(existing, upload.kind, upload.recordID, upload.baseRevision); !base)
      return std::unexpected(base.error());
    // Judged here and once more in `commitUpload`, because other uploads may land in between.
    if (auto within = refuseOverQuota(who.accountID, objectKey, upload.size); !within)
      return std::unexpected(within.error());

    // The address is signed for the key "uploads/<upload id>". The body is staged under that key,
    // which is how the commit finds it again.
    const std::string token =
        signAddress(host_.dataTables(), RulesSigned{who.accountID, key, std::nullopt, false, RulesAddressUse::upload});
    const RulesMoment expiresAt = expiryFromNow();
    host_.dataTables().pendingUploads[uploadID] =
        RulesPendingUpload{who.accountID, upload, who.deviceID, key, expiresAt};
    // Ties the upload to its address until the commit removes the entry.
    uploadAddresses_.insert_or_assign(uploadID, token);
    // Brings the next sweep forward if needed, so that this upload is not left lying past its
    // time.
    sweepNoLaterThan(expiresAt);
    return OpenedUpload{StartedUpload{uploadID, host_.storageBase() + token}, expiresAt};
  });
}

ServiceDone RulesObjects::putObject(const base::Bytes& bytes, const std::string& url) {
  // The URL is turned into a token only inside `storeObject`, under the lock. `takeObject` gives a
  // bare token the same way, and in both cases a text that yields no token ends in a 403.
  return storeObject(bytes, [&] { return storageTokenOf(url, host_.storageBase()); });
}

ServiceDone RulesObjects::takeObject(base::Bytes bytes, std::string_view token) {
  return storeObject(std::move(bytes), [&]() -> std::optional<std::string> {
    if (!isStorageToken(token)) return std::nullopt;
    return std::string(token);
  });
}

// `tokenHeld` is called after the knobs let the request go and within the lock, so the address is
// judged as it stands when the body is stored, not when the request came in.
ServiceDone RulesObjects::storeObject(base::Bytes bytes, const std::function<std::optional<std::string>()>& tokenHeld) {
  gate_.ruleKnobs().holdPut();
  if (auto logged = gate_.take("PUT", "storage", std::nullopt); !logged) return logged;
  return gate_.deliveredUnderLock([&]() -> ServiceDone {
    auto token = tokenHeld();
    const auto entry = token ? host_.dataTables().signedAddresses.find(*token) : std::nullopt;
    if (!entry) return rulesRefusal(403, "storage.refused");
    const RulesSigned& address = *entry;
    // A read address never takes a write, and a share's parts stay as they were once it is sent on.
    if (address.use == RulesAddressUse::download || address.use == RulesAddressUse::partRead)
      return rulesRefusal(403, "storage.refused");
    if (address.use == RulesAddressUse::partWrite && !host_.sharePartsOpen(address.key))
      return rulesRefusal(403, "storage.refused");
    // An upload's address takes no body once the upload is past its time (a body put after a
    // commit is staged for nothing, and swept).
    if (address.use == RulesAddressUse::upload) {
      // The upload's id is the part of the key after "uploads/". Closing an upload that is past
      // its time can change its address.
      if (auto uploadID = Wire::id(std::string_view(address.key).substr(std::string_view("uploads/").size())))
        closeIfExpired(*uploadID);
      // Looked up afresh, as `entry` was read before the upload may have been closed.
      const auto still = host_.dataTables().signedAddresses.find(*token);
      if (!still || still->expired) return rulesRefusal(403, "storage.refused");
    }
    // One shared body serves both the knobs and the table. Putting again to the same address
    // replaces the earlier body.
    const SharedBytes body(std::move(bytes));
    gate_.ruleKnobs().bodyTaken(body);
    if (address.use == RulesAddressUse::partWrite)
      host_.dataTables().shareParts.insert_or_assign(address.key, body);
    else
      host_.dataTables().staged.insert_or_assign(address.key, body);
    return {};
  });
}

ServiceResult<std::int64_t> RulesObjects::commitUpload(const std::string& accessToken, const base::UUID& uploadID) {
  if (auto logged = gate_.take("POST", "/v1/uploads/" + Wire::idText(uploadID) + "/commit", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::int64_t> {
    // Done before the lookups, so an upload past its time is no longer found as pending.
    closeIfExpired(uploadID);
    // Uploads of recordings are committed through the same call and told apart by the table that
    // holds their id.
    if (host_.dataTables().pendingRecordings.contains(uploadID)) {
      if (auto within = commitWithinQuota(who.accountID, uploadID); !within) return std::unexpected(within.error());
      auto recording = host_.commitRecording(who.accountID, uploadID);
      // The held data is dropped only if `commitRecording` took the upload off the pending table;
      // otherwise it is still needed for another try.
      if (!host_.dataTables().pendingRecordings.contains(uploadID)) dropRecordingHeld(uploadID);
      if (recording && *recording) rememberCommit(uploadID, who.accountID, **recording);
      // An empty `recording` means the id was not settled there, and the single-object path below
      // goes on. Otherwise its revision or its error is the answer.
      if (recording) return std::move(*recording);
    }

    auto* pending = ownRow(host_.dataTables().pendingUploads, uploadID, who.accountID);
    if (!pending) {
      // Asked again once it landed (its answer lost, or refused while the store could not say):
      // the same answer, so that a retry never fails a commit that happened.
      auto committed = committedRevision(uploadID, who.accountID);
      if (!committed) return std::unexpected(committed.error());
      // A revision here means that the upload landed earlier; only without one is it reported as
      // missing.
      if (*committed) return **committed;
      return rulesRefusal(400, "sync.upload_missing");
    }
    // Copied, like the body below, because both entries are erased before their contents are used.
    const RulesPendingUpload upload = *pending;
    auto staged = host_.dataTables().staged.find(upload.token);
    // No staged body means nothing was put yet. The pending upload stays, so the client can still
    // put the body and commit again.
    if (staged == host_.dataTables().staged.end()) return rulesRefusal(400, "sync.upload_missing");
    const SharedBytes bytes = staged->second;
    // The lengths must agree exactly: 1000 bytes declared and 999 staged is refused. The upload
    // stays pending here too, so a corrected body can follow.
    if (static_cast<std::int64_t>(bytes.size()) != upload.upload.size)
      return rulesRefusal(400, "sync.upload_size_mismatch");

    const std::string key = tableKey(upload.upload.kind, upload.upload.objectID);
    const RulesStored* existing = fakeObjectsStored(host_.dataTables(), who.accountID, key);
    // The base is checked again because the object may have moved on since the start. An upload
    // begun on revision 7 no longer fits if another device has meanwhile stored revision 8.
    auto base = checkBase(existing, upload.upload.kind, upload.upload.recordID, upload.upload.baseRevision);
    // Another upload of the account may have been committed since this one started.
    if (base) base = refuseOverQuota(who.accountID, key, upload.upload.size);
    // From here the upload is spent, whether or not it fits: a refusal for base or quota means
    // starting a new one.
    host_.dataTables().pendingUploads.erase(uploadID);
    host_.dataTables().staged.erase(upload.token);
    uploadAddresses_.erase(uploadID);
    if (!base) {
      keepSwept(bytes);
      return std::unexpected(base.error());  // the client starts over
    }

    SyncObjectRow row;
    row.kind = upload.upload.kind;
    row.objectID = upload.upload.objectID;
    row.recordID = upload.upload.recordID;
    row.createdAt = upload.upload.createdAt;
    row.updatedAt = upload.upload.updatedAt;
    // The device that started the upload, which need not be the one committing it.
    row.deviceID = upload.deviceID;
    row.formatKind = upload.upload.formatKind;
    row.formatVersion = upload.upload.formatVersion;
    row.size = static_cast<std::int64_t>(bytes.size());
    // Taken only after the last check, so a refused commit uses up no revision.
    row.revision = host_.dataTables().nextRevision(who.accountID);
    host_.dataTables().objects[who.accountID].insert_or_assign(key, RulesStored{row, bytes});
    // Lets a repeated commit of this upload be answered with the same revision, though its pending
    // entry is gone.
    rememberCommit(uploadID, who.accountID, row.revision);
    return row.revision;
  });
}

ServiceResult<SyncObjectRow> RulesObjects::object(const std::string& accessToken, SyncObjectKind kind,
                                                  const base::UUID& objectID) {
  if (auto logged = gate_.take("GET", fakeObjectsPath(kind, objectID), std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<SyncObjectRow> {
    const RulesStored* stored = fakeObjectsStored(host_.dataTables(), who.accountID, tableKey(kind, objectID));
    // A tombstone is a stored row as well and does not count as missing; 404 means that the
    // account has no row under this key.
    if (!stored) return rulesRefusal(404, "request.not_found");
    return answerRow(host_.dataTables(), stored->row, who.accountID, host_.storageBase());
  });
}

ServiceResult<std::optional<base::Bytes>> RulesObjects::getObject(const std::string& url) {
  if (auto logged = gate_.take("GET", "storage", std::nullopt); !logged) return std::unexpected(logged.error());
  std::optional<base::Bytes> answer;
  {
    std::lock_guard held(gate_.lock());
    answer = host_.readStorage(url);
  }
  // Waits after the lock is released, so a held read does not block other calls. What it answers
  // was settled before the wait.
  gate_.ruleKnobs().holdGet();
  return answer;
}

std::optional<base::Bytes> ServiceRules::readStorage(const std::string& url) {
  auto token = storageTokenOf(url, storageBase_);
  const auto entry = token ? data_.signedAddresses.find(*token) : std::nullopt;
  // An unknown or expired address gives no bytes rather than an error, and `getObject` passes that
  // on as a successful empty answer.
  if (!entry || entry->expired) return std::nullopt;
  const RulesSigned& address = *entry;
  // A share's parts lie in a table of their own; other addresses are resolved through the stored
  // objects.
  if (address.use == RulesAddressUse::partRead) {
    auto part = data_.shareParts.find(address.key);
    if (part == data_.shareParts.end()) return std::nullopt;
    return part->second.copy();
  }
  const RulesStored* stored = downloadTarget(data_, feed_, address);
  if (!stored) return std::nullopt;
  return stored->bytes->copy();
}

ServiceResult<std::int64_t> RulesObjects::tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                    const base::UUID& objectID, const base::UUID& recordID,
                                                    std::int64_t baseRevision, const std::string& deletedAt,
                                                    const std::optional<base::Bytes>& seal,
                                                    const std::vector<ShareDeletionSeal>& shareSeals) {
  if (auto logged = gate_.take("DELETE", fakeObjectsPath(kind, objectID),
                               Wire::tombstone(recordID, baseRevision, deletedAt, seal, shareSeals));
      !logged)
    return std::unexpected(logged.error());
  // Lengths are judged before the caller is known, so malformed seals get a 400 whatever the
  // token.
  if (auto lengths = fakeObjectsCheckSeals(seal, shareSeals); !lengths) return std::unexpected(lengths.error());

  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::int64_t> {
    // The same rule as for uploads: these kinds carry the record's own id.
    if ((kind == SyncObjectKind::details || kind == SyncObjectKind::transcript) && objectID != recordID)
      return rulesRefusal(400, "request.invalid");
    if (auto ahead = refuseAhead(deletedAt, gate_.now()); !ahead) return std::unexpected(ahead.error());
    // An upload of the file in parts ends with the file, whatever follows.
    host_.dropRecordingUploads(who.accountID, objectID);

    const std::string key = tableKey(kind, objectID);
    const RulesStored* existing = fakeObjectsStored(host_.dataTables(), who.accountID, key);
    // Must stand before `checkBase`. A deletion based on revision 7 that made revision 8 is
    // repeated still naming 7, and should get 8 back rather than a conflict.
    if (existing && existing->row.deletedAt && existing->row.kind == kind && existing->row.recordID == recordID)
      return existing->row.revision;  // a repeat changes nothing
    if (auto base = checkBase(existing, kind, recordID, baseRevision); !base) return std::unexpected(base.error());

    SyncObjectRow row;
    // An existing row keeps its creation time and format. An object the account has not stored can
    // get a tombstone too, with the deletion as its creation time.
    if (existing) {
      row = existing->row;
    } else {
      row.kind = kind;
      row.objectID = objectID;
      row.recordID = recordID;
      row.createdAt = deletedAt;
    }
    row.updatedAt = deletedAt;
    row.deletedAt = deletedAt;
    row.deviceID = who.deviceID;
    row.size = 0;
    row.revision = host_.dataTables().nextRevision(who.accountID);
    if (seal) {
      row.deletionSeal = seal;
      row.deletionSealedAt = deletedAt;
    }
    // Replaces the row together with its bytes, so the deleted content is no longer held in this
    // table.
    host_.dataTables().objects[who.accountID].insert_or_assign(key, RulesStored{row, std::nullopt});

    // Only deleting the details reaches the shared copies of the record; deleting an image or a
    // transcript changes just its own row.
    if (kind == SyncObjectKind::details) {
      SharedCopies copies(host_.dataTables(), gate_.now());
      copies.dropRecordingUploads(who.accountID, recordID);
      PairSeals::Record byShare;
      // If two seals name the same share, the first one counts.
      for (const auto& shareSeal : shareSeals) byShare.byShare.try_emplace(shareSeal.shareID, shareSeal.seal);
      copies.deleteShared(who.accountID, recordID, std::nullopt, PairSeals{who.accountID, std::move(byShare)});
    }
    return row.revision;
  });
}

bool ServiceRules::sharePartsOpen(const std::string& partKey) const {
  // "shares/<share id>/<part name>"
  constexpr std::string_view prefix = "shares/";
  if (!partKey.starts_with(prefix)) return false;
  const std::string_view rest = std::string_view(partKey).substr(prefix.size());
  // For "shares/<share id>/<part name>" this takes the text up to the next slash. Without a second
  // slash the whole rest is read as the id.
  auto shareID = Wire::id(rest.substr(0, rest.find('/')));
  if (!shareID) return false;
  auto share = data_.sharesByID.find(*shareID);
  // Once committed, claimed or withdrawn, a share's parts stay as they are.
  return share != data_.sharesByID.end() && share->second.state == RulesShareState::waiting && !share->second.committed;
}

ServiceResult<std::int64_t> RulesObjects::sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                                       const base::UUID& objectID, const base::Bytes& seal,
                                                       const std::string& deletedAt) {
  if (auto logged =
          gate_.take("PUT", fakeObjectsPath(kind, objectID) + "/deletion-seal", Wire::deletionSeal(seal, deletedAt));
      !logged)
    return std::unexpected(logged.error());
  if (seal.size() != ServiceRules::ownSealBytes) return rulesRefusal(400, "request.invalid");

  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::int64_t> {
    // No table, no row, another kind, a row not deleted, another deletion moment and an own seal
    // already in place are all answered with the same 409.
    auto table = host_.dataTables().objects.find(who.accountID);
    if (table == host_.dataTables().objects.end()) return rulesRefusal(409, "sync.conflict");
    auto stored = table->second.find(tableKey(kind, objectID));
    if (stored == table->second.end()) return rulesRefusal(409, "sync.conflict");
    StoredRow& row = stored->second.row;
    // A seal without a `deletionKind` is the account's own and stays. One with a kind came from a
    // partner and may be replaced.
    const bool ownSeal = row.sealed().deletionSeal && !row.sealed().deletionKind;
    if (row.kind != kind || !row.deletedAt || *row.deletedAt != deletedAt || ownSeal)
      return rulesRefusal(409, "sync.conflict");
    // Adding the seal counts as a change to the row, so it takes a new revision.
    row.revision = host_.dataTables().nextRevision(who.accountID);
    // The account's own seal in place of a partner's, with none of its facts.
    StoredRow::Sealed own;
    // Only the download address is carried over; the other sealed fields go back to their
    // defaults.
    own.downloadURL = row.sealed().downloadURL;
    own.deletionSeal = seal;
    own.deletionSealedAt = deletedAt;
    row.setSealed(own);
    stored->second.bytes.reset();
    return row.revision;
  });
}

}  // namespace tallowmere
