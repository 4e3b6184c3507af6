// Whether a record's attendee names changed since its attendee links were made.
#include <algorithm>
#include <map>

#include "core/Formats/Attendees.hpp"
#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

// Reads only, and gives an error rather than a guess when a read fails.
SQLResult<bool> RecordStorePeople::attendeeNamesDiffer(SQLiteConnection& db, const base::UUID& recordID,
                                                       const RecordingDetails& details,
                                                       const std::optional<std::string>& cached,
                                                       const std::string& current) {
  // With a cached signature no row is read at all.
  if (cached) return *cached != current;
  auto links = RecordRows::readLinks(db, SQLCondition("recordID = ? AND role = 'attendee' AND deletedAt IS NULL"),
                                     {stored::id(recordID)});
  if (!links) return std::unexpected(links.error());
  // Tombstoned people too: a link may still point at a person merged away since.
  auto people = RecordRows::readPeople(db, SQLCondition("1"));
  if (!people) return std::unexpected(people.error());
  std::map<base::UUID, std::string> keyOf;
  for (const auto& person : people->rows) keyOf.emplace(person.id, person.nameKey);

  std::vector<std::string> linked;
  // A linked person without a row adds no key, which leaves the list shorter and so reads as a
  // difference.
  for (const auto& l : links->rows)
    if (auto key = keyOf.find(l.personID); key != keyOf.end()) linked.push_back(key->second);
  std::vector<std::string> present;
  // Names without a key are left out because syncAttendeeLinks makes no link for them; counted
  // here, they would differ forever.
  for (const auto& attendee : details.presentAttendees())
    if (auto key = Attendees::key(Attendees::clean(attendee.name)); !key.empty()) present.push_back(std::move(key));
  // Sorting takes the order away but keeps repeats: two attendees called Ada against one linked
  // Ada still differ.
  std::ranges::sort(linked);
  std::ranges::sort(present);
  return linked != present;
}

}  // namespace tallowmere
