#include "core/Store/People/NewAppearances.hpp"

#include <cstdint>
#include <string_view>

#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

namespace {

// The start of the newest live record the person has a live link to, looked for first among the
// newest live records alone (`latestLookedInFirst` of them): the first one there with such a link
// is the newest of all. A person met in a recent record is found in a few rows; read the whole
// way, every link of someone met in every record of a library would be joined and sorted again
// for each batch, more of them with every batch.
constexpr std::string_view newestAmongTheLatest =
    "SELECT latest.startedAt FROM (SELECT id, startedAt, startedAtMilliseconds FROM records WHERE deletedAt IS NULL "
    "ORDER BY startedAtMilliseconds DESC LIMIT ?2) AS latest WHERE EXISTS (SELECT 1 FROM recordPeople WHERE "
    "recordPeople.recordID = latest.id AND recordPeople.personID = ?1 AND recordPeople.deletedAt IS NULL) ORDER BY "
    "latest.startedAtMilliseconds DESC LIMIT 1";
constexpr std::int64_t latestLookedInFirst = 8;
// The same over every link of the person, when none of the newest records has one.
constexpr std::string_view newestOfAll =
    "SELECT records.startedAt FROM recordPeople JOIN records ON records.id = recordPeople.recordID WHERE "
    "recordPeople.personID = ? AND recordPeople.deletedAt IS NULL AND records.deletedAt IS NULL ORDER BY "
    "records.startedAtMilliseconds DESC LIMIT 1";

// SQL null when the person has no live link to a live record.
SQLResult<SQLValue> newestAppearance(SQLiteConnection& db, const base::UUID& person) {
  auto latest = db.scalar(newestAmongTheLatest, {stored::id(person), SQLValue(latestLookedInFirst)});
  if (!latest) return std::unexpected(latest.error());
  if (*latest) return std::move(**latest);
  auto all = db.scalar(newestOfAll, {stored::id(person)});
  if (!all) return std::unexpected(all.error());
  return *all ? std::move(**all) : SQLValue();
}

}  // namespace

SQLResult<void> NewAppearances::settle(SQLiteConnection& db, const base::UUID& deviceID,
                                       const marlowgate::Timestamp& at) {
  for (const auto& person : people) {
    auto newest = newestAppearance(db, person);
    if (!newest) return std::unexpected(newest.error());
    if (auto done = db.run("UPDATE people SET lastAppearedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                           {std::move(*newest), stored::moment(at), stored::id(deviceID), stored::id(person)});
        !done)
      return done;
  }
  people.clear();
  return {};
}

}  // namespace tallowmere
