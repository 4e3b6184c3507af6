#include "core/Store/People/NewAppearances.hpp"

#include "core/Store/Rows/StoredValues.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

SQLResult<void> NewAppearances::settle(SQLiteConnection& db, const base::UUID& deviceID,
                                       const marlowgate::Timestamp& at) {
  if (people.empty()) return {};
  // The ids travel as one bound JSON array, so the statement text never changes with the batch.
  marlowgate::JSONArray ids;
  for (const auto& id : people) ids.emplace_back(id.text());
  const auto list = marlowgate::JSONValue(std::move(ids)).print(marlowgate::JSONStyle::compact);
  if (!list) return std::unexpected(SQLiteFailure{-1});
  auto done = db.run(
      "UPDATE people SET lastAppearedAt = (SELECT records.startedAt FROM recordPeople JOIN records ON records.id = "
      "recordPeople.recordID WHERE recordPeople.personID = people.id AND recordPeople.deletedAt IS NULL AND "
      "records.deletedAt IS NULL ORDER BY records.startedAtMilliseconds DESC LIMIT 1), updatedAt = ?, deviceID = ? "
      "WHERE id IN (SELECT value FROM json_each(?))",
      {stored::moment(at), stored::id(deviceID), SQLValue(*list)});
  if (done) people.clear();
  return done;
}

}  // namespace tallowmere
