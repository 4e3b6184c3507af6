// Finding or making one person and making or removing one link, each in a transaction of its own.
#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

// The person is carried out of the transaction through `answer`, so it must be judged together
// with the outcome.
std::optional<PersonRow> StorePeople::findOrMakePerson(std::string_view name, const marlowgate::Timestamp& moment) {
  std::optional<PersonRow> answer;
  const auto outcome = store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    answer.reset();  // a retried body starts again
    auto found = RecordStorePeople{store_.deviceID()}.findOrMakePerson(db, name, moment);
    if (!found) return std::unexpected(found.error());
    answer = *found;
    // False only for a name without a key, when nobody was found or made.
    return answer.has_value();
  });
  // A commit that failed rolled back the person the body made: there is nobody to answer.
  if (outcome == Outcome::failed) return std::nullopt;
  return answer;
}

// A live link with the same ids counts as done, so repeating the call makes no second row. No
// batch is given here, so a new link updates the person's last appearance in the same transaction.
RecordStore::Outcome StorePeople::link(const base::UUID& personID, const base::UUID& recordID,
                                       RecordPersonLink::Role role, const std::optional<base::UUID>& attendeeID,
                                       const std::optional<base::UUID>& voiceID, const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = RecordStorePeople{store_.deviceID()}.link(db, recordID, personID, role, attendeeID, voiceID, moment);
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

// Tombstones the matching live links and keeps their rows. No match is no failure: the update then
// changes nothing and the call still succeeds.
RecordStore::Outcome StorePeople::unlink(const base::UUID& personID, const base::UUID& recordID,
                                         RecordPersonLink::Role role, const std::optional<base::UUID>& voiceID,
                                         const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // In the order of the placeholders: the two times, the device, then record, person and role.
    std::vector<SQLValue> values{stored::moment(moment), stored::moment(moment), stored::id(store_.deviceID()),
                                 stored::id(recordID),   stored::id(personID),   stored::choice(role)};
    SQLResult<void> done;
    if (voiceID) {
      // Goes last because the voice is the last placeholder of the statement below.
      values.push_back(stored::id(*voiceID));
      done = db.run(
          "UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE recordID = ? AND personID = ? AND "
          "role = ? AND deletedAt IS NULL AND voiceID = ?",
          values);
    } else {
      // Without a voice, all of the person's live links in this role on the record go, whatever
      // voice they name.
      done = db.run(
          "UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE recordID = ? AND personID = ? AND "
          "role = ? AND deletedAt IS NULL",
          values);
    }
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

}  // namespace tallowmere
