// The lifetime of uploads not committed, their sweep, and the storage quota of an account.

#include <algorithm>
#include <mutex>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

// A sweep looks again no sooner than this, so that uploads ending one after another cost one walk
// of the tables a minute at most; a shorter lifetime looks as often as it lasts.
constexpr std::chrono::seconds longestSweepPause{60};

}  // namespace

// A lifetime below one second is raised to one second, so zero or a negative value does not end an
// upload as it begins. Uploads already open keep the moment they were given.
void RulesObjects::setUploadLifetime(std::chrono::seconds lifetime) {
  std::lock_guard held(gate_.lock());
  uploadLifetime_ = std::max(lifetime, std::chrono::seconds(1));
  // The epoch lies before any current time, so the next check finds a sweep due and works out its
  // pause from the new lifetime.
  nextSweep_.store({});
}

void RulesObjects::setStorageQuota(std::optional<std::int64_t> bytes) {
  std::lock_guard held(gate_.lock());
  storageQuota_ = bytes;
}

RulesMoment RulesObjects::expiryFromNow() const {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(gate_.now()) + uploadLifetime_;
}

void RulesObjects::sweepExpiredUploads() {
  // Most requests come between sweeps, and learn so without the lock that every request queues on.
  if (gate_.nowOffTheLock() < nextSweep_.load()) return;
  // Another thread may have swept between the check above and this lock, so sweepWhenDue tests the
  // moment again.
  std::lock_guard held(gate_.lock());
  sweepWhenDue();
}

// Only brings the next sweep forward. With a sweep set for 10:01:00, 10:00:20 moves it there,
// while 10:05:00 changes nothing.
void RulesObjects::sweepNoLaterThan(RulesMoment moment) {
  if (moment < nextSweep_.load()) nextSweep_.store(moment);
}

// Asking for the bodies also turns their collecting on, since keepSwept passes them over until
// keepsSwept_ is set. The list is left empty for the next call.
std::vector<SharedBytes> RulesObjects::takeSweptBodies() {
  std::lock_guard held(gate_.lock());
  keepsSwept_ = true;
  return std::exchange(swept_, {});
}

void RulesObjects::setReceiptLookup(ReceiptLookup lookup) {
  std::lock_guard held(gate_.lock());
  receiptLookup_ = std::move(lookup);
}

// The tables are asked first, then the lookup if one is set. An empty optional is a successful
// answer that no commit is known for this account; a refusal means the lookup itself could not
// tell.
ServiceResult<std::optional<std::int64_t>> RulesObjects::committedRevision(const base::UUID& uploadID,
                                                                           const base::UUID& accountID) const {
  if (const auto* committed = ownRow(host_.dataTables().committedUploads, uploadID, accountID))
    return std::optional(committed->revision);
  if (!receiptLookup_) return std::optional<std::int64_t>();
  const auto found = receiptLookup_(uploadID);
  if (!found) return rulesRefusal(503, "service.unavailable");
  // Past its end it is as gone as one the sweep removed.
  if (!*found || (*found)->accountID != accountID || (*found)->expiresAt <= gate_.now())
    return std::optional<std::int64_t>();
  return std::optional((*found)->revision);
}

void RulesObjects::keepSwept(const SharedBytes& body) {
  if (keepsSwept_) swept_.push_back(body);
}

void RulesObjects::sweepWhenDue() {
  const RulesMoment now = gate_.now();
  if (now < nextSweep_.load()) return;
  auto& data = host_.dataTables();
  // This must come before the walks below, where a moment still at the epoch would count as long
  // past and the upload would be dropped.
  giveOlderUploadsTheirMoment();
  RulesMoment earliest = RulesMoment::max();
  // The ids are gathered first because the drops erase rows from the table being walked.
  std::vector<base::UUID> expired;
  for (const auto& [id, pending] : data.pendingUploads)
    if (pending.expiresAt <= now)
      expired.push_back(id);
    else
      earliest = std::min(earliest, pending.expiresAt);
  for (const auto& id : expired) dropUploadHeld(id);
  expired.clear();
  for (const auto& [id, pending] : data.pendingRecordings)
    if (pending.expiresAt <= now)
      expired.push_back(id);
    else
      earliest = std::min(earliest, pending.expiresAt);
  for (const auto& id : expired) dropRecordingHeld(id);
  data.committedUploads.eraseIf([&](const auto& entry) {
    if (entry.second.expiresAt <= now) return true;
    earliest = std::min(earliest, entry.second.expiresAt);
    return false;
  });
  // What no open upload owns any more: bodies staged for uploads gone, and the addresses of parts
  // of uploads committed, aborted or dropped with their file or account.
  data.staged.eraseIf([&](const auto& entry) {
    if (!entry.first.starts_with("uploads/")) return false;
    // The prefix is eight characters long, so what follows is the upload's id; a key whose rest is
    // no id has no owner and goes too.
    auto id = Wire::id(std::string_view(entry.first).substr(8));
    if (id && data.pendingUploads.contains(*id)) return false;
    keepSwept(entry.second);
    return true;
  });
  data.partAddressesSigned.eraseIf(
      [&](const auto& entry) { return !data.pendingRecordings.contains(entry.second.uploadID); });
  std::erase_if(partAddresses_, [&](const auto& entry) { return !data.pendingRecordings.contains(entry.first); });
  std::erase_if(uploadAddresses_, [&](const auto& entry) { return !data.pendingUploads.contains(entry.first); });
  // With a lifetime of an hour, an upload ending in 5 s puts the next sweep 60 s away and one
  // ending in 300 s puts it 300 s away; a lifetime of 10 s shortens the least pause to 10 s. With
  // nothing left to expire, earliest stays at the maximum and no sweep falls due until nextSweep_
  // is brought forward.
  nextSweep_.store(std::max(earliest, now + std::min(longestSweepPause, uploadLifetime_)));
}

void RulesObjects::giveOlderUploadsTheirMoment() {
  // An upload an older service left open carries no moment: it is given a whole lifetime from now,
  // as if begun now, so that an upgrade ends no upload in flight.
  auto& data = host_.dataTables();
  std::vector<base::UUID> singles, recordings;
  for (const auto& [id, pending] : data.pendingUploads)
    if (pending.expiresAt == RulesMoment{}) singles.push_back(id);
  for (const auto& [id, pending] : data.pendingRecordings)
    if (pending.expiresAt == RulesMoment{}) recordings.push_back(id);
  for (const auto& id : singles) data.pendingUploads.find(id)->second.expiresAt = expiryFromNow();
  for (const auto& id : recordings) data.pendingRecordings.find(id)->second.expiresAt = expiryFromNow();
}

// A second commit of the same id replaces the revision and starts its lifetime again.
void RulesObjects::rememberCommit(const base::UUID& uploadID, const base::UUID& accountID, std::int64_t revision) {
  host_.dataTables().committedUploads.insert_or_assign(uploadID,
                                                       RulesCommittedUpload{accountID, revision, expiryFromNow()});
}

// A sweep may come well after an upload's end, so the one upload asked about is tested by itself
// here, in both tables; an end equal to now counts as past.
void RulesObjects::closeIfExpired(const base::UUID& uploadID) {
  const RulesMoment now = gate_.now();
  auto& data = host_.dataTables();
  if (auto single = data.pendingUploads.rows().find(uploadID);
      single != data.pendingUploads.rows().end() && single->second.expiresAt <= now)
    dropUploadHeld(uploadID);
  if (auto parts = data.pendingRecordings.rows().find(uploadID);
      parts != data.pendingRecordings.rows().end() && parts->second.expiresAt <= now)
    dropRecordingHeld(uploadID);
  sweepWhenDue();
}

void RulesObjects::dropUploadHeld(const base::UUID& uploadID) {
  auto& data = host_.dataTables();
  // The row's token is the key its body is staged under, so the body is found and dropped before
  // the row goes.
  if (auto pending = data.pendingUploads.rows().find(uploadID); pending != data.pendingUploads.rows().end()) {
    const std::string key = pending->second.token;
    if (auto staged = data.staged.rows().find(key); staged != data.staged.rows().end()) {
      keepSwept(staged->second);
      data.staged.erase(key);
    }
    data.pendingUploads.erase(uploadID);
  }
  if (auto address = uploadAddresses_.find(uploadID); address != uploadAddresses_.end()) {
    data.signedAddresses.expire(address->second);
    uploadAddresses_.erase(address);
  }
}

void RulesObjects::dropRecordingHeld(const base::UUID& uploadID) {
  auto& data = host_.dataTables();
  if (auto pending = data.pendingRecordings.rows().find(uploadID); pending != data.pendingRecordings.rows().end()) {
    for (const auto& [part, body] : pending->second.parts) keepSwept(body);
    data.pendingRecordings.erase(uploadID);
  }
  if (auto tokens = partAddresses_.find(uploadID); tokens != partAddresses_.end()) {
    for (const auto& token : tokens->second) data.partAddressesSigned.erase(token);
    partAddresses_.erase(tokens);
  }
}

// Adds up the account's stored bytes without the object under `replaced`, whose place the new one
// takes. With a quota of 100 and 90 stored, 30 of them under that key, 60 count: a size of 40
// passes and 41 is refused.
ServiceDone RulesObjects::refuseOverQuota(const base::UUID& accountID, const std::string& replaced,
                                          std::int64_t size) const {
  if (!storageQuota_) return {};
  std::int64_t used = 0;
  const auto& objects = host_.dataTables().objects.rows();
  if (auto table = objects.find(accountID); table != objects.end())
    for (const auto& [key, stored] : table->second.rows())
      if (key != replaced && stored.bytes) used += static_cast<std::int64_t>(stored.bytes->size());
  // Subtracting keeps a very large size from overflowing a sum. When more is stored than the quota
  // allows, the right side is negative and even a size of zero is refused.
  if (size > *storageQuota_ - used) return rulesRefusal(413, "sync.quota_exceeded");
  return {};
}

// The upload must be open: `at` throws for an id without a row.
ServiceDone RulesObjects::commitWithinQuota(const base::UUID& accountID, const base::UUID& uploadID) {
  const auto& pending = host_.dataTables().pendingRecordings.rows().at(uploadID);
  if (pending.accountID != accountID) return {};  // refused as missing by the commit
  auto within = refuseOverQuota(accountID, tableKey(pending.upload.kind, pending.upload.fileID), pending.upload.size);
  // This erases the row `pending` refers to, so nothing may read it afterwards.
  if (!within) dropRecordingHeld(uploadID);
  return within;
}

}  // namespace tallowmere
