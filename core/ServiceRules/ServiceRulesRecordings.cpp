// The double's recording files in parts, and ranged reads of stored objects.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "base/EnumText.hpp"
#include "core/Account/RecordingCipher.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

// Takes sealed recording files in parts, joins them into stored objects and serves byte ranges of
// stored objects. Opening an upload makes a pending entry with the size expected of each part;
// partAddresses hands out a storage address per part, takePart files the body sent to it, and
// commitRecording joins the parts into the account's object table under a new revision. The
// pending entry is the state these steps share. It can expire, be aborted or be dropped between
// them, so each step looks it up again by its upload id.
std::string fakeRecordingsPath(const base::UUID& uploadID) { return "/v1/uploads/" + Wire::idText(uploadID); }

// The plain length of a sealed file of `size` bytes cut at `partSize`, when it is a sealed size:
// a 76-byte header and n parts of 28 bytes more than their plain shares, n = max(1, ⌈L / S⌉).
// Part sizes beyond what a file can be sealed with, and negative sizes, have no layout.
std::optional<std::int64_t> fakeRecordingsPlainLength(std::int64_t size, std::int64_t partSize) {
  using namespace RecordingCipher;
  // The bounds come before the arithmetic because they keep the divisors positive and the sums
  // small.
  if (partSize < 1 || partSize > largestPartSize || size < 0) return std::nullopt;
  // Both are small enough here (size within 12 GiB, part size within 32 bits) that nothing overflows.
  const std::int64_t parts =
      std::max<std::int64_t>(1, (size - headerCount + partSize + partOverhead - 1) / (partSize + partOverhead));
  // With a part size of 100, a file of 410 bytes gives (410 - 76 + 127) / 128 = 3 parts and a
  // plain length of 410 - 76 - 84 = 250.
  const std::int64_t length = size - headerCount - partOverhead * parts;
  // An empty recording still has one part, so 104 bytes is the smallest size with a layout and
  // gives length 0; 103 would give -1.
  if (length < 0) return std::nullopt;
  // Counting the parts again from the plain length rejects sizes that sealing cannot produce. At
  // part size 100, 214 bytes gives 2 parts and length 82, but 82 plain bytes need just 1 part, so
  // there is no layout.
  const std::int64_t needed = std::max<std::int64_t>(1, (length + partSize - 1) / partSize);
  if (needed != parts) return std::nullopt;
  return length;
}

// Any kind but audio gets the video limit, so callers must have turned away kinds that are not
// recordings first.
std::int64_t fakeRecordingsLimit(SyncObjectKind kind) {
  return kind == SyncObjectKind::audio ? ServiceRules::mostAudioBytes : ServiceRules::mostVideoBytes;
}

}  // namespace

// Same opening as openRecordingUpload, with the expiry time left out of the answer.
ServiceResult<base::UUID> RulesObjects::startRecordingUpload(const std::string& accessToken,
                                                             const RecordingUpload& upload) {
  auto opened = openRecordingUpload(accessToken, upload);
  if (!opened) return std::unexpected(opened.error());
  return opened->uploadID;
}

// The checks run from the request's own values to the account's stored state, and the first that
// fails decides the refusal. Nothing is added to the pending uploads until all have passed.
ServiceResult<RulesObjects::OpenedRecording> RulesObjects::openRecordingUpload(const std::string& accessToken,
                                                                               const RecordingUpload& upload) {
  if (auto logged = gate_.take(
          "POST",
          "/v1/objects/" + std::string(base::toText(upload.kind)) + "/" + Wire::idText(upload.fileID) + "/uploads",
          Wire::recordingUploadStart(upload));
      !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(
      accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<OpenedRecording> {
        sweepWhenDue();
        if (gate_.ruleKnobs().refusesRecordings() || !isRecording(upload.kind))
          return rulesRefusal(400, "sync.unknown_kind");
        // Sizes no file is sealed with are named as such; a size that is no sealed layout of its part
        // size is refused as invalid below.
        if (upload.size < 0) return rulesRefusal(400, "sync.size_invalid");
        if (upload.partSize < 1 || upload.partSize > RecordingCipher::largestPartSize)
          return rulesRefusal(400, "sync.part_size_invalid");
        if (upload.size > fakeRecordingsLimit(upload.kind)) return rulesRefusal(413, "sync.too_large");
        if (auto ahead = refuseAhead(upload.updatedAt, gate_.now()); !ahead) return std::unexpected(ahead.error());
        auto& table = host_.dataTables().objects[who.accountID];
        const std::string fileKey = tableKey(upload.kind, upload.fileID);
        auto existing = table.find(fileKey);
        // A file not stored yet is passed as null. The same check runs again at commit, since the
        // stored row may change while parts are being sent.
        if (auto base = checkBase(existing == table.end() ? nullptr : &existing->second, upload.kind, upload.recordID,
                                  upload.baseRevision);
            !base)
          return std::unexpected(base.error());
        // A recording needs a live details object for its record: one that is absent or marked
        // deleted refuses the upload.
        auto details = table.find(tableKey(SyncObjectKind::details, upload.recordID));
        if (details == table.end() || details->second.row.deletedAt) return rulesRefusal(409, "sync.record_unknown");
        auto length = fakeRecordingsPlainLength(upload.size, upload.partSize);
        // A size without a layout and a layout without part sizes both end in the same refusal.
        auto sizes = length ? RecordingCipher::uploadPartSizes(*length, upload.partSize) : std::nullopt;
        if (!sizes) return rulesRefusal(400, "request.invalid");
        if (auto within = refuseOverQuota(who.accountID, fileKey, upload.size); !within)
          return std::unexpected(within.error());

        // Each opening gets a fresh id, so several uploads of one file can be pending side by
        // side; the base check at commit decides between them.
        const base::UUID uploadID = base::UUID::random();
        const RulesMoment expiresAt = expiryFromNow();
        host_.dataTables().pendingRecordings[uploadID] =
            RulesPendingRecording{who.accountID, upload, who.deviceID, {}, *sizes, expiresAt};
        // The next sweep must come no later than this upload's expiry.
        sweepNoLaterThan(expiresAt);
        return OpenedRecording{uploadID, expiresAt};
      });
}

// Part numbers start at 1 and both ends of the range are included: from 3 to 5 gives three
// addresses, with sizes read from indexes 2 to 4. Asking again for a part adds another address and
// leaves the earlier one in place.
ServiceResult<std::vector<UploadPartAddress>> RulesObjects::partAddresses(const std::string& accessToken,
                                                                          const base::UUID& uploadID, std::int64_t from,
                                                                          std::int64_t to) {
  if (auto logged = gate_.take("POST", fakeRecordingsPath(uploadID) + "/parts", Wire::partRange(from, to)); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(
      accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::vector<UploadPartAddress>> {
        closeIfExpired(uploadID);
        auto* pending = ownRow(host_.dataTables().pendingRecordings, uploadID, who.accountID);
        if (!pending) return rulesRefusal(400, "sync.upload_missing");
        const auto& sizes = pending->sizes;
        // The order matters: once from is at least 1 and to is not below it, the subtraction
        // cannot overflow. The span may hold mostPartAddresses parts at most, since to - from is
        // one less than their count.
        if (from < 1 || to < from || to - from >= ServiceRules::mostPartAddresses || to > std::ssize(sizes))
          return rulesRefusal(400, "request.invalid");
        std::vector<UploadPartAddress> addresses;
        for (std::int64_t part = from; part <= to; ++part) {
          std::string token = rulesToken();
          // The table is keyed by the token's digest; the token itself goes out in the address
          // alone.
          const std::string digest = tokenDigest(token);
          host_.dataTables().partAddressesSigned.insert_or_assign(
              digest, RulesPartAddress{uploadID, part, sizes[static_cast<std::size_t>(part - 1)]});
          // Lists the digests by upload, because the address table is keyed by digest and cannot
          // be searched by upload directly.
          partAddresses_[uploadID].push_back(digest);
          addresses.push_back({part, host_.storageBase() + token});
        }
        return addresses;
      });
}

// Reports the parts received so far with the sizes of their bodies, so a client can resume by
// sending those that are absent. An upload that is expired or not the caller's reads as missing.
ServiceResult<std::vector<UploadedPart>> RulesObjects::uploadedParts(const std::string& accessToken,
                                                                     const base::UUID& uploadID) {
  if (auto logged = gate_.take("GET", fakeRecordingsPath(uploadID), std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(
      accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<std::vector<UploadedPart>> {
        closeIfExpired(uploadID);
        auto* pending = ownRow(host_.dataTables().pendingRecordings, uploadID, who.accountID);
        if (!pending) return rulesRefusal(400, "sync.upload_missing");
        std::vector<UploadedPart> parts;
        for (const auto& [part, body] : pending->parts) parts.push_back({part, static_cast<std::int64_t>(body.size())});
        return parts;
      });
}

ServiceDone RulesObjects::putPart(const base::Bytes& bytes, const std::string& url) {
  // The part is copied with the lock released, so that the parts in flight are copied side by side
  // and nothing waits behind a copy of megabytes; a buffer of a replaced version is taken first.
  std::optional<base::Bytes> buffer;
  {
    std::lock_guard held(gate_.lock());
    buffer = host_.recycledParts().take(bytes.size());
  }
  // The recycled buffer must have exactly the length asked for: the copy fills that many bytes,
  // and takePart compares the buffer's length with the size signed for the part.
  if (buffer)
    std::memcpy(buffer->data(), bytes.data(), bytes.size());
  else
    buffer.emplace(bytes.begin(), bytes.end());
  return takePart(std::move(*buffer), url);
}

// No access token is taken here: the token in the address stands for the permission to put one
// part of one upload.
ServiceDone RulesObjects::takePart(base::Bytes bytes, const std::string& url) {
  if (auto logged = gate_.take("PUT", "storage", std::nullopt); !logged) return logged;
  return gate_.deliveredUnderLock([&]() -> ServiceDone {
    if (gate_.ruleKnobs().takePartOutage()) return rulesUnreachable();
    auto token = storageTokenOf(url, host_.storageBase());
    if (!token) return rulesRefusal(403, "storage.refused");
    const std::string digest = tokenDigest(*token);
    auto address = host_.dataTables().partAddressesSigned.find(digest);
    if (address == host_.dataTables().partAddressesSigned.end()) return rulesRefusal(403, "storage.refused");
    // An upload past its time goes with its addresses: the address is looked up again after.
    closeIfExpired(address->second.uploadID);
    address = host_.dataTables().partAddressesSigned.find(digest);
    if (address == host_.dataTables().partAddressesSigned.end()) return rulesRefusal(403, "storage.refused");
    auto pending = host_.dataTables().pendingRecordings.find(address->second.uploadID);
    // An address can outlast its upload, since commitRecording and dropRecordingUploads erase the
    // pending entry and not the addresses. The body must match the signed size exactly; a shorter
    // one is refused as well.
    if (pending == host_.dataTables().pendingRecordings.end() || std::ssize(bytes) != address->second.size)
      return rulesRefusal(403, "storage.refused");
    const SharedBytes body(std::move(bytes));
    gate_.ruleKnobs().bodyTaken(body);
    // A part sent twice replaces the earlier body, so a client may repeat a put whose answer it
    // lost.
    pending->second.parts.insert_or_assign(address->second.part, body);
    gate_.ruleKnobs().partPutTaken({address->second.uploadID, address->second.part});
    return {};
  });
}

ServiceDone RulesObjects::abortUpload(const std::string& accessToken, const base::UUID& uploadID) {
  if (auto logged = gate_.take("DELETE", fakeRecordingsPath(uploadID), std::nullopt); !logged) return logged;
  return gate_.deliveredToCaller(accessToken, false, [&](const RulesGate::Caller& who) -> ServiceDone {
    closeIfExpired(uploadID);
    auto* pending = ownRow(host_.dataTables().pendingRecordings, uploadID, who.accountID);
    // An upload already gone answers 404 here, where the other calls on uploads answer 400.
    if (!pending) return rulesRefusal(404, "request.not_found");
    dropRecordingHeld(uploadID);
    return {};
  });
}

// An empty result means that the id is no pending recording, which differs from a refusal. No lock
// is taken here, so the caller must already hold the one that guards the tables.
std::optional<ServiceResult<std::int64_t>> ServiceRules::commitRecording(const base::UUID& accountID,
                                                                         const base::UUID& uploadID) {
  auto pending = data_.pendingRecordings.find(uploadID);
  if (pending == data_.pendingRecordings.end()) return std::nullopt;
  const RulesPendingRecording& recording = pending->second;
  if (recording.accountID != accountID) return rulesRefusal(400, "sync.upload_missing");
  // A record deleted meanwhile gains no live file.
  auto& table = data_.objects[accountID];
  auto details = table.find(tableKey(SyncObjectKind::details, recording.upload.recordID));
  if (details == table.end() || details->second.row.deletedAt) {
    data_.pendingRecordings.erase(pending);
    return rulesRefusal(409, "sync.record_unknown");
  }
  const auto count = std::ssize(recording.sizes);
  // A missing part leaves the upload pending, so the client can send it and commit again. The
  // refusals for a lost record, a wrong part size or a stale base close the upload instead.
  for (std::int64_t part = 1; part <= count; ++part)
    if (!recording.parts.contains(part)) return rulesRefusal(400, "sync.part_missing");
  // Bodies are gathered by part number, not by arrival, because they are joined in this order.
  std::vector<SharedBytes> bodies;
  for (std::int64_t part = 1; part <= count; ++part) {
    const SharedBytes& body = recording.parts.at(part);
    if (static_cast<std::int64_t>(body.size()) != recording.sizes[static_cast<std::size_t>(part - 1)]) {
      data_.pendingRecordings.erase(pending);
      return rulesRefusal(400, "sync.parts_size_mismatch");
    }
    bodies.push_back(body);
  }

  // These are copies because recording refers into the pending entry, which is erased before the
  // row is built.
  const RecordingUpload upload = recording.upload;
  const base::UUID deviceID = recording.deviceID;
  const std::string key = tableKey(upload.kind, upload.fileID);
  auto existing = table.find(key);
  auto base = checkBase(existing == table.end() ? nullptr : &existing->second, upload.kind, upload.recordID,
                        upload.baseRevision);
  // Erased before the base result is looked at, so a refused base ends the upload too and the
  // client has to open a new one.
  data_.pendingRecordings.erase(pending);
  if (!base) return std::unexpected(base.error());

  SyncObjectRow row;
  row.kind = upload.kind;
  row.objectID = upload.fileID;
  row.recordID = upload.recordID;
  row.createdAt = upload.createdAt;
  row.updatedAt = upload.updatedAt;
  row.deviceID = deviceID;
  row.formatKind = upload.formatKind;
  row.formatVersion = upload.formatVersion;
  SharedBytes joined = SharedBytes::joined(bodies);
  row.size = static_cast<std::int64_t>(joined.size());
  // The revision is drawn after the last refusal, so a failed commit uses up none.
  row.revision = data_.nextRevision(accountID);
  // The version replaced goes; its buffers wait for the parts of the next one.
  if (existing != table.end() && existing->second.bytes)
    recycledParts_.keep(std::move(*existing->second.bytes).release());
  // Replaces the whole row, including the old bytes that were just moved out for recycling.
  table.insert_or_assign(key, RulesStored{row, std::move(joined)});
  return ServiceResult<std::int64_t>(row.revision);
}

// Forgets the pending uploads of one file in one account, whatever their kind; a stored version of
// the file stays. Parts sent afterwards are refused by takePart.
void ServiceRules::dropRecordingUploads(const base::UUID& accountID, const base::UUID& fileID) {
  data_.pendingRecordings.eraseIf(
      [&](const auto& entry) { return entry.second.accountID == accountID && entry.second.upload.fileID == fileID; });
}

ServiceResult<std::optional<base::Bytes>> RulesObjects::getRange(const std::string& url, ByteRange range) {
  const double delay = gate_.ruleKnobs().rangeDelay();
  // The wait comes before the lock is taken, so a slow read does not hold up other calls.
  holds_.wait(delay, holds_.holdsToken());
  if (auto logged = gate_.take("GET", "storage", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  auto token = storageTokenOf(url, host_.storageBase());
  const auto entry = token ? host_.dataTables().signedAddresses.find(*token) : std::nullopt;
  // An unknown or expired address, an object that is gone and a range outside it all give an empty
  // value, not an error.
  if (!entry || entry->expired) return std::optional<base::Bytes>();
  const RulesStored* stored = downloadTarget(host_.dataTables(), host_.changeFeed(), *entry);
  if (!stored) return std::optional<base::Bytes>();
  const SharedBytes& bytes = *stored->bytes;
  // The upper end is exclusive: for 10 bytes, 0 to 10 is the whole object, 10 to 10 is a valid
  // empty range and 0 to 11 is out of bounds.
  if (range.lower < 0 || range.upper < range.lower || range.upper > static_cast<std::int64_t>(bytes.size()))
    return std::optional<base::Bytes>();
  return std::optional(bytes.copy(static_cast<std::size_t>(range.lower), static_cast<std::size_t>(range.upper)));
}

}  // namespace tallowmere
