// The double's change feed, and the scripting and inspection calls of its object store.

#include <algorithm>
#include <mutex>

#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/AccountRules.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceDouble/ObjectRules.hpp"
#include "core/ServiceDouble/SharedCopies.hpp"

namespace tallowmere {

// The request goes through take first, and an error from there is the whole answer. The page is
// then built in a lambda, so lock_ is held for all the reading of data_ and let go before
// delivered gets the result.
ServiceResult<SyncChangesPage> FakeService::changes(const std::string& accessToken, std::int64_t after,
                                                    std::int64_t limit) {
  if (auto logged = take("GET", "/v1/changes?after=" + std::to_string(after) + "&limit=" + std::to_string(limit),
                         std::nullopt);
      !logged)
    return std::unexpected(logged.error());
  auto paged = [&]() -> ServiceResult<SyncChangesPage> {
    std::lock_guard held(lock_);
    auto who = caller(accessToken, false);
    if (!who) return std::unexpected(who.error());
    const auto last = data_.lastRevision.find(who->accountID);
    // An account that has no revision yet counts as 0, so a first request with after = 0 passes
    // and after = 1 is refused.
    const std::int64_t lastRevision = last == data_.lastRevision.end() ? 0 : last->second;
    // A cursor equal to the last revision is fine and simply finds nothing newer; one beyond it
    // was never handed out for this account. The knob gives the same 409 for any cursor.
    if (after > lastRevision || knobs_.refusesEveryRevision) return doubleRefusal(409, "sync.unknown_revision");

    static const std::map<std::string, DoubleStored> noTable;
    auto table = data_.objects.find(who->accountID);
    const auto page = feed_.page(who->accountID, table == data_.objects.end() ? noTable : table->second,
                                 lastRevision, after, limit);
    // The page holds pointers into the account's table, so the rows are turned into answers here,
    // while lock_ still keeps the table from changing.
    std::vector<SyncObjectRow> real;
    real.reserve(page.rows.size());
    for (const DoubleStored* stored : page.rows)
      real.push_back(answerRow(data_, stored->row, who->accountID, storageBase_));
    static const std::vector<SyncObjectRow> noForged;
    auto forged = data_.forgedChanges.find(who->accountID);
    SyncChangesPage answer;
    answer.changes =
        ChangeFeed::joinForged(std::move(real), page.cut, forged == data_.forgedChanges.end() ? noForged : forged->second,
                               after);

    // The counter falls by one for each page that gets this far, even an empty one; a refused
    // request does not use it up. The rows keep their download addresses, but the tokens in them
    // are expired before the caller sees the page.
    if (data_.expireAfterChanges > 0) {
      --data_.expireAfterChanges;
      for (const auto& row : answer.changes) {
        auto token = row.downloadURL ? storageTokenOf(*row.downloadURL, storageBase_) : std::nullopt;
        if (token) data_.signedAddresses.expire(*token);
      }
    }
    // An empty page hands back the caller's own cursor, so polling never moves backwards: after =
    // 7 with no news gives 7, and rows ending at revision 9 give 9.
    answer.nextAfter = answer.changes.empty() ? after : answer.changes.back().revision;
    answer.hasMore = page.cut;
    return answer;
  }();
  return delivered(std::move(paged));
}

// Deleted rows are included, since nothing filters on deletedAt. The table is ordered by its text
// key, so the rows are sorted by revision afterwards. An unknown email gives an empty list.
std::vector<SyncObjectRow> FakeService::objectRows(const std::string& email) const {
  std::lock_guard held(lock_);
  std::vector<SyncObjectRow> rows;
  auto account = accountIDAt(email);
  if (!account) return rows;
  if (auto table = data_.objects.find(*account); table != data_.objects.end())
    for (const auto& [key, stored] : table->second) rows.push_back(stored.row);
  std::ranges::stable_sort(rows, {}, &SyncObjectRow::revision);
  return rows;
}

// Returns copies made under the lock, in the order the bodies were kept, oldest first. Bodies that
// keepBody has dropped are missing.
std::vector<base::Bytes> FakeService::objectBodies() const {
  std::lock_guard held(lock_);
  std::vector<base::Bytes> bodies;
  bodies.reserve(data_.storedBodies.size());
  for (const auto& body : data_.storedBodies) bodies.push_back(body.copy());
  return bodies;
}

// Takes no lock itself, though objectBodies reads the same list under lock_, so the caller has to
// hold it. The oldest bodies go first once the total passes the limit: with a limit of 100, adding
// 50 to a kept 60 makes 110, the 60 is dropped and 50 remains. The newest body stays even when it
// alone is over the limit.
void FakeService::keepBody(const SharedBytes& body) {
  data_.storedBodies.push_back(body);
  data_.storedBodyBytes += body.size();
  while (data_.storedBodies.size() > 1 && data_.storedBodyBytes > knobs_.keptBodyBytes) {
    // The size has to be taken off before the pop, while the front body is still there to ask.
    data_.storedBodyBytes -= data_.storedBodies.front().size();
    data_.storedBodies.pop_front();
  }
}

// No value means there is no such account, table or row. A deleted object still has its row, so it
// comes back as a snapshot without bytes. The bytes are copied and stay valid after the lock is
// gone.
std::optional<FakeService::ObjectSnapshot> FakeService::snapshot(const std::string& email, SyncObjectKind kind,
                                                                 const base::UUID& objectID) const {
  std::lock_guard held(lock_);
  auto account = accountIDAt(email);
  if (!account) return std::nullopt;
  auto table = data_.objects.find(*account);
  if (table == data_.objects.end()) return std::nullopt;
  auto stored = table->second.find(tableKey(kind, objectID));
  if (stored == table->second.end()) return std::nullopt;
  const auto& bytes = stored->second.bytes;
  return ObjectSnapshot{stored->second.row, bytes ? std::optional(bytes->copy()) : std::nullopt};
}

void FakeService::expireDownloads() {
  std::lock_guard held(lock_);
  data_.signedAddresses.expireDownloads();
}

// Sets the number of coming pages rather than adding to it, so a second call replaces the first
// and 0 switches the expiry off.
void FakeService::expireDownloadsInNextChanges(std::int64_t count) {
  std::lock_guard held(lock_);
  data_.expireAfterChanges = count;
}

// Expects lock_ to be held already, as scriptRow does. An existing row is the starting point for
// the edit, and recordID then plays no part; it is used just for a new row.
std::int64_t FakeService::scriptRowHeld(const base::UUID& account, SyncObjectKind kind, const base::UUID& objectID,
                                        const base::UUID& recordID, const RowEdit& edit) {
  const std::string key = tableKey(kind, objectID);
  auto& table = data_.objects[account];
  SyncObjectRow row;
  std::optional<SharedBytes> bytes;
  if (auto stored = table.find(key); stored != table.end()) {
    row = stored->second.row;
    bytes = stored->second.bytes;
  } else {
    row.kind = kind;
    row.objectID = objectID;
    row.recordID = recordID;
    row.createdAt = Wire::momentText(now_());
    row.updatedAt = Wire::momentText(now_());
    row.deviceID = SyncObjectRow::serviceDeviceID();
  }
  if (edit) edit(row);
  // The revision is set after the edit, so whatever the edit wrote there is replaced and the
  // change counts as new.
  row.revision = data_.nextRevision(account);
  // Checked after the edit too: an edit that sets deletedAt turns the object into a tombstone,
  // which holds no bytes.
  if (row.deletedAt) bytes.reset();
  table.insert_or_assign(key, DoubleStored{row, std::move(bytes)});
  return row.revision;
}

// Returns the new revision, or 0 when no account has this email.
std::int64_t FakeService::scriptRow(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                    const base::UUID& recordID, const RowEdit& edit) {
  std::lock_guard held(lock_);
  auto account = accountIDAt(email);
  return account ? scriptRowHeld(*account, kind, objectID, recordID, edit) : 0;
}

std::int64_t FakeService::scriptTombstone(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                          const base::UUID& recordID, const base::UUID& deviceID,
                                          const RowEdit& edit) {
  // The time is read in a block of its own because scriptRow takes lock_ again; the first guard
  // must be gone by then.
  std::string stamp;
  {
    std::lock_guard held(lock_);
    stamp = Wire::momentText(now_());
  }
  return scriptRow(email, kind, objectID, recordID, [&](SyncObjectRow& row) {
    row.deletedAt = stamp;
    row.updatedAt = stamp;
    row.deviceID = deviceID;
    row.size = 0;
    // An existing row may carry the seal of an earlier deletion, so those fields are emptied. The
    // caller's edit runs last and can fill them again, or change anything set above.
    row.deletionSeal.reset();
    row.deletionSealedAt.reset();
    row.deletionKind.reset();
    row.deletionShareID.reset();
    row.deletionAgreementID.reset();
    row.deletionBy.reset();
    row.deletionSenderRecordID.reset();
    if (edit) edit(row);
  });
}

// Puts an earlier snapshot back as it was, under a new revision, so old content arrives as the
// latest change. Unlike scriptRowHeld it keeps the bytes it is given even if the row is marked
// deleted. Returns 0 for an unknown email.
std::int64_t FakeService::scriptServe(const std::string& email, const ObjectSnapshot& object) {
  std::lock_guard held(lock_);
  auto account = accountIDAt(email);
  if (!account) return 0;
  SyncObjectRow row = object.row;
  row.revision = data_.nextRevision(*account);
  std::optional<SharedBytes> bytes;
  if (object.bytes) bytes = SharedBytes(*object.bytes);
  data_.objects[*account].insert_or_assign(tableKeyOf(row), DoubleStored{row, std::move(bytes)});
  return row.revision;
}

// Starts from the stored row but puts the edited copy into the change feed alone: objectRows and
// snapshot go on showing the stored one. It needs an existing object and returns 0 without one.
std::int64_t FakeService::scriptChangesRow(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                           const RowEdit& edit) {
  std::lock_guard held(lock_);
  auto account = accountIDAt(email);
  if (!account) return 0;
  auto table = data_.objects.find(*account);
  if (table == data_.objects.end()) return 0;
  auto stored = table->second.find(tableKey(kind, objectID));
  if (stored == table->second.end()) return 0;
  SyncObjectRow row = stored->second.row;
  if (edit) edit(row);
  row.revision = data_.nextRevision(*account);
  // Cleared after the edit, so a forged row never carries a download address, not even one the
  // edit put in.
  row.downloadURL.reset();
  data_.forgedChanges[*account].push_back(row);
  return row.revision;
}

}  // namespace tallowmere
