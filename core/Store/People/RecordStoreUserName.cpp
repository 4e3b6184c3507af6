// The user's person row and the records still to be rewritten with the user's new name.
#include "core/Store/People/RecordStoreUserName.hpp"

#include "core/Formats/Attendees.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/SearchIndex.hpp"

namespace tallowmere {

SQLResult<bool> RecordStoreUserName::isStale(SQLiteConnection& db, const base::UUID& recordID) {
  auto value = db.scalar("SELECT userNameStale FROM records WHERE id = ?", {stored::id(recordID)});
  if (!value) return std::unexpected(value.error());
  // No such record counts as not stale, and so does a NULL mark, which fails the kind test below;
  // that is the state clearUserNameStale leaves.
  if (!*value) return false;
  const auto& mark = **value;
  // The kind is checked before the value is read as an integer, so text or other content in the
  // column does not count as a mark.
  if (mark.kind() != SQLValue::Kind::integer && mark.kind() != SQLValue::Kind::real) return false;
  return mark.integer() == 1;
}

SQLResult<void> RecordStoreUserName::markStale(SQLiteConnection& db, const base::UUID& recordID,
                                               const base::UUID& deviceID, const marlowgate::Timestamp& at) {
  return db.run("UPDATE records SET userNameStale = 1, updatedAt = ?, deviceID = ? WHERE id = ?",
                {stored::moment(at), stored::id(deviceID), stored::id(recordID)});
}

// Unlike renamePerson, this accepts a name that cleans to nothing, checks for no block and takes
// no hold. It changes the person row only; marking the records is the separate job of
// markUserNameStale.
RecordStore::Outcome StorePeople::renameUser(const std::string& name, const marlowgate::Timestamp& moment) {
  const auto cleaned = Attendees::clean(name);
  const auto key = Attendees::key(cleaned);
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = db.run(
        "UPDATE people SET name = ?, nameKey = ?, updatedAt = ?, deviceID = ? WHERE isUser = 1 AND deletedAt IS NULL",
        {SQLValue(cleaned), SQLValue(key), stored::moment(moment), stored::id(store_.deviceID())});
    if (!done) return std::unexpected(done.error());
    // False when there is no live user row to rename, so the caller can tell that from a failure.
    return db.changes() > 0;
  });
}

// Marks the live records that have a live link to the user in any role, not just the user role.
// Records already marked are written again and get the new moment.
RecordStore::Outcome StorePeople::markUserNameStale(const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // The user row need not be live: a link to any user row names the user.
    auto done = db.run(
        "UPDATE records SET userNameStale = 1, updatedAt = ?, deviceID = ? WHERE deletedAt IS NULL AND id IN\n"
        "(SELECT l.recordID FROM recordPeople l JOIN people p ON p.id = l.personID WHERE p.isUser = 1 AND "
        "l.deletedAt IS NULL)",
        {stored::moment(moment), stored::id(store_.deviceID())});
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

std::vector<base::UUID> StorePeople::userNameStaleRecords() {
  // Asked by the window's thread as a launch's reconciliation ends, when the store's queue is
  // writing the rows the listing went without: the marks are written by writes that have
  // returned, so the last commit holds them.
  return store_.index().readBeside([&](SQLiteConnection& db) {
    std::vector<base::UUID> ids;
    auto rows = db.rows("SELECT id FROM records WHERE userNameStale = 1 AND deletedAt IS NULL");
    // A failed read looks the same as no marked records, so an empty list does not prove that no
    // rewriting is left; the marks themselves stay in the rows. The count below inherits this.
    if (!rows) return ids;
    for (const auto& row : *rows)
      if (auto id = stored::readID(row[0])) ids.push_back(*id);
    return ids;
  });
}

std::int64_t StorePeople::userNameStaleCount() { return static_cast<std::int64_t>(userNameStaleRecords().size()); }

// Sets the mark to NULL, not 0, and does not ask whether it was set. It should follow the
// rewriting of the record, since afterwards userNameStaleRecords no longer lists it.
RecordStore::Outcome StorePeople::clearUserNameStale(const base::UUID& recordID, const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = db.run("UPDATE records SET userNameStale = NULL, updatedAt = ?, deviceID = ? WHERE id = ?",
                       {stored::moment(moment), stored::id(store_.deviceID()), stored::id(recordID)});
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

std::optional<StorePeople::UserLinks> StorePeople::userLinks(const base::UUID& recordID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<UserLinks> {
    auto users = host_.keepReadable("people", RecordRows::readPeople(db, "isUser = 1 AND deletedAt IS NULL"));
    // Nothing is returned only when no live user could be read. A user without links in this
    // record still gives an answer, with an empty list.
    if (users.empty()) return std::nullopt;
    UserLinks answer{users.front(), {}};
    // No role is asked for, so the list can hold attendee and speaker links to the user beside the
    // user link itself.
    answer.links = host_.keepReadable("recordPeople",
                                      RecordRows::readLinks(db, "recordID = ? AND personID = ? AND deletedAt IS NULL",
                                                            {stored::id(recordID), stored::id(answer.user.id)}));
    return answer;
  });
}

}  // namespace tallowmere
