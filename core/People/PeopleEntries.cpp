/*
 * Joins the snapshot's records, links and people by id into the entries for people and series.
 * Record counts come from sets of ids, so several links between one person and one record count
 * once. Both builders leave out records in the recording state before they add up lengths, and put
 * the rest newest first, which is why the first and last elements give the dates. The maps hold
 * pointers into the snapshot and live no longer than the call.
 */
#include "core/People/PeopleEntries.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/Formatting/StandardCollation.hpp"

namespace tallowmere::PeopleEntries {

namespace {

using Role = RecordPersonLink::Role;

// The records that count, by id.
std::map<base::UUID, const RecordRow*> countedRecords(const RecordStoreSnapshot& snapshot) {
  // `emplace` keeps the first row if an id turns up twice.
  std::map<base::UUID, const RecordRow*> byID;
  for (const auto& record : snapshot.records)
    if (record.state != RecordRow::State::recording) byID.emplace(record.id, &record);
  return byID;
}

// Newest start first, compared as moments.
std::vector<const RecordRow*> newestFirst(std::vector<const RecordRow*> records) {
  // Records with the same start keep the order they came in.
  std::stable_sort(records.begin(), records.end(), [](const RecordRow* a, const RecordRow* b) {
    return a->startedAt.millisecondsSince1970 > b->startedAt.millisecondsSince1970;
  });
  return records;
}

// Sorts by index: the keys are taken from the entries first, then the entries are moved out in the
// order `sortedOrder` gives. It relies on getting each index once, because a repeated one would
// yield an entry already moved from.
template <typename Entry>
std::vector<Entry> inOrder(std::vector<Entry> entries, PeopleSort sort, const StandardCollation& collation) {
  std::vector<PeopleSortKey> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries) keys.push_back({entry.name, entry.records(), entry.last, entry.seconds});
  std::vector<Entry> result;
  result.reserve(entries.size());
  for (auto index : sortedOrder(keys, sort, collation)) result.push_back(std::move(entries[index]));
  return result;
}

}  // namespace

std::vector<PersonEntry> people(const RecordStoreSnapshot& snapshot) {
  const auto records = countedRecords(snapshot);
  std::map<base::UUID, std::vector<const RecordPersonLink*>> linksOf;
  // Links to records that do not count are dropped here, so the `records.at` calls below find
  // every id they ask for.
  for (const auto& link : snapshot.links)
    if (records.contains(link.recordID)) linksOf[link.personID].push_back(&link);

  std::vector<PersonEntry> entries;
  entries.reserve(snapshot.people.size());
  for (const auto& row : snapshot.people) {
    PersonEntry entry;
    entry.id = row.id;
    entry.name = row.name;
    entry.isUser = row.isUser;
    entry.hasVoice = row.voiceProfileID.has_value();
    // Any role but attendee counts as having spoken. A person who spoke in and is listed on record
    // 1, and is just listed on record 2, gets two records, `spokeIn` 1 and `onListIn` 2; the
    // length of record 1 is added once.
    std::set<base::UUID> all, spoke, listed;
    if (auto found = linksOf.find(row.id); found != linksOf.end())
      for (const auto* link : found->second) {
        all.insert(link->recordID);
        (link->role == Role::attendee ? listed : spoke).insert(link->recordID);
      }
    std::vector<const RecordRow*> linked;
    for (const auto& id : all) linked.push_back(records.at(id));
    for (const auto* record : newestFirst(std::move(linked))) {
      entry.recordIDs.push_back(record->id);
      entry.seconds += record->length;
    }
    // The list is newest first, so its front holds the latest start. A person with no counted
    // records keeps the default `last`, zero counts and an empty list, but still gets an entry.
    if (!entry.recordIDs.empty()) entry.last = records.at(entry.recordIDs.front())->startedAt;
    entry.spokeIn = std::int64_t(spoke.size());
    entry.onListIn = std::int64_t(listed.size());
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<SeriesEntry> series(const RecordStoreSnapshot& snapshot, const std::vector<SeriesRow>& rows,
                                const StandardCollation& collation) {
  std::map<base::UUID, const PersonRow*> people;
  for (const auto& person : snapshot.people) people.emplace(person.id, &person);  // the first row wins

  std::vector<SeriesEntry> entries;
  entries.reserve(rows.size());
  for (const auto& row : rows) {
    SeriesEntry entry;
    entry.id = row.id;
    entry.name = row.name;
    std::vector<const RecordRow*> members;
    for (const auto& record : snapshot.records)
      if (record.seriesID == row.id && record.state != RecordRow::State::recording) members.push_back(&record);
    members = newestFirst(std::move(members));
    std::set<base::UUID> memberIDs;
    for (const auto* record : members) {
      entry.recordIDs.push_back(record->id);
      entry.seconds += record->length;
      memberIDs.insert(record->id);
    }
    // A series without members keeps the default dates; with a single member `first` and `last`
    // are the same moment.
    if (!members.empty()) {
      entry.last = members.front()->startedAt;
      entry.first = members.back()->startedAt;
    }
    // The role plays no part here: three links of one person, two of them to the same record, make
    // a count of 2.
    std::map<base::UUID, std::set<base::UUID>> recordsOf;
    for (const auto& link : snapshot.links)
      if (memberIDs.contains(link.recordID)) recordsOf[link.personID].insert(link.recordID);
    // A link whose person has no row in the snapshot adds nobody.
    for (const auto& [personID, ids] : recordsOf)
      if (auto person = people.find(personID); person != people.end())
        entry.people.push_back({person->second->name, std::int64_t(ids.size()), person->second->isUser});
    // The user goes last whatever the count, then higher counts come first, then names decide: the
    // user with 5 records, Bea with 3 and Al with 4 come out as Al, Bea, user.
    std::stable_sort(entry.people.begin(), entry.people.end(), [&](const auto& a, const auto& b) {
      if (a.isUser != b.isUser) return !a.isUser;
      if (a.count != b.count) return a.count > b.count;
      return collation.less(a.name, b.name);
    });
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<PersonEntry> sorted(std::vector<PersonEntry> entries, PeopleSort sort, const StandardCollation& collation) {
  return inOrder(std::move(entries), sort, collation);
}

std::vector<SeriesEntry> sorted(std::vector<SeriesEntry> entries, PeopleSort sort, const StandardCollation& collation) {
  return inOrder(std::move(entries), sort, collation);
}

}  // namespace tallowmere::PeopleEntries
