/*
 * Turns the attendee names of a record into people and links. The main path is syncAttendeeLinks:
 * it reads the live links, picks a person for each present attendee by name key, tombstones the
 * links that no longer fit and hands the missing ones to link. A person is looked up with
 * livePeopleWithKey and made with makePerson when none is free. A new link then either notes its
 * person for the batch or goes on to touchLastAppearance. Each step returns at the first error and
 * undoes nothing itself, so earlier writes stand until the caller rolls back.
 */
#include "core/Store/People/RecordStorePeople.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/Formats/Attendees.hpp"
#include "core/Store/People/RecordStoreUserName.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

using Role = RecordPersonLink::Role;

namespace {

// Several live people may share one key, since two attendees of the same name need a person each.
SQLResult<std::vector<PersonRow>> livePeopleWithKey(SQLiteConnection& db, const std::string& key) {
  auto read = RecordRows::readPeople(db, SQLCondition("nameKey = ? AND deletedAt IS NULL"), {SQLValue(key)});
  if (!read) return std::unexpected(read.error());
  return std::move(read->rows);
}

}  // namespace

// Empty both when the mark is not set and when there is no live user, so callers treat the two
// alike.
SQLResult<std::optional<base::UUID>> RecordStorePeople::heldUser(SQLiteConnection& db, const base::UUID& recordID) {
  auto stale = RecordStoreUserName::isStale(db, recordID);
  if (!stale) return std::unexpected(stale.error());
  if (!*stale) return std::optional<base::UUID>();
  auto users = RecordRows::readPeople(db, SQLCondition("isUser = 1 AND deletedAt IS NULL"));
  if (!users) return std::unexpected(users.error());
  if (users->rows.empty()) return std::optional<base::UUID>();
  return std::optional<base::UUID>(users->rows.front().id);
}

SQLResult<std::optional<PersonRow>> RecordStorePeople::findOrMakePerson(SQLiteConnection& db, std::string_view name,
                                                                        const marlowgate::Timestamp& at) const {
  const auto cleaned = Attendees::clean(name);
  const auto key = Attendees::key(cleaned);
  // Checked before the lookup, so a blank name neither matches nor makes a person.
  if (key.empty()) return std::optional<PersonRow>();
  auto found = livePeopleWithKey(db, key);
  if (!found) return std::unexpected(found.error());
  if (!found->empty()) return std::optional<PersonRow>(found->front());
  return makePerson(db, cleaned, key, at);
}

// Does not look for an existing person with the key; callers do that first. On success the answer
// always holds the person.
SQLResult<std::optional<PersonRow>> RecordStorePeople::makePerson(SQLiteConnection& db, const std::string& cleaned,
                                                                  const std::string& key,
                                                                  const marlowgate::Timestamp& at, bool isUser) const {
  PersonRow person;
  person.id = base::UUID::random();
  person.createdAt = at;
  person.updatedAt = at;
  person.deviceID = deviceID;
  person.name = cleaned;
  person.nameKey = key;
  person.isUser = isUser;
  if (auto written = RecordRows::insertPerson(db, person); !written) return std::unexpected(written.error());
  return std::optional<PersonRow>(person);
}

SQLResult<void> RecordStorePeople::link(SQLiteConnection& db, const base::UUID& recordID, const base::UUID& personID,
                                        Role role, const std::optional<base::UUID>& attendeeID,
                                        const std::optional<base::UUID>& voiceID,
                                        const marlowgate::Timestamp& at) const {
  auto live =
      RecordRows::readLinks(db, SQLCondition("recordID = ? AND personID = ? AND role = ? AND deletedAt IS NULL"),
                            {stored::id(recordID), stored::id(personID), stored::choice(role)});
  if (!live) return std::unexpected(live.error());
  for (const auto& existing : live->rows) {
    // Empty ids compare equal to each other, so a link without a voice matches only another
    // without one.
    if (existing.attendeeID == attendeeID && existing.voiceID == voiceID) return {};
  }
  // A tombstoned link with the same ids is not reused: a new row with its own id is made beside
  // it.
  RecordPersonLink made{base::UUID::random(), at,     at, std::nullopt, deviceID, recordID, personID, role,
                        attendeeID,           voiceID};
  if (auto written = RecordRows::insertLink(db, made); !written) return written;
  // The set keeps a person once however many links the batch makes. The batch's owner must call
  // settle, or the last appearance stays as it was.
  if (appearances) {
    appearances->people.insert(personID);
    return {};
  }
  return touchLastAppearance(db, personID, at);
}

SQLResult<void> RecordStorePeople::touchLastAppearance(SQLiteConnection& db, const base::UUID& personID,
                                                       const marlowgate::Timestamp& at) const {
  auto newest = db.scalar(
      "SELECT records.startedAt FROM recordPeople JOIN records ON records.id = recordPeople.recordID WHERE "
      "recordPeople.personID = ? AND recordPeople.deletedAt IS NULL AND records.deletedAt IS NULL ORDER BY "
      "records.startedAtMilliseconds DESC LIMIT 1",
      {stored::id(personID)});
  if (!newest) return std::unexpected(newest.error());
  // Without a live record the value becomes SQL null, which clears an earlier appearance.
  return db.run("UPDATE people SET lastAppearedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                {newest->value_or(SQLValue()), stored::moment(at), stored::id(deviceID), stored::id(personID)});
}

SQLResult<void> RecordStorePeople::syncAttendeeLinks(SQLiteConnection& db, const base::UUID& recordID,
                                                     const RecordingDetails& details,
                                                     const marlowgate::Timestamp& at) const {
  auto current = RecordRows::readLinks(db, SQLCondition("recordID = ? AND role = 'attendee' AND deletedAt IS NULL"),
                                       {stored::id(recordID)});
  if (!current) return std::unexpected(current.error());
  auto heldUser = RecordStorePeople::heldUser(db, recordID);
  if (!heldUser) return std::unexpected(heldUser.error());
  // Example: attendees a1 and a2 are both "Ada" and one person P has that key. a1 gets P; for a2 P
  // is taken and no candidate is left, so a new person Q is made. On the next run each finds its
  // current person among the candidates and keeps it.
  std::map<base::UUID, base::UUID> wanted;  // attendee id to person id
  std::set<base::UUID> taken;
  for (const auto& attendee : details.presentAttendees()) {
    const auto cleaned = Attendees::clean(attendee.name);
    const auto key = Attendees::key(cleaned);
    if (key.empty()) continue;
    auto candidates = livePeopleWithKey(db, key);
    if (!candidates) return std::unexpected(candidates.error());
    // Removing people already given out is what keeps two attendees from sharing one.
    std::erase_if(*candidates, [&](const PersonRow& p) { return taken.contains(p.id); });
    std::optional<base::UUID> currentPerson;
    for (const auto& l : current->rows) {
      if (l.attendeeID == attendee.id) {
        currentPerson = l.personID;
        break;
      }
    }
    std::optional<base::UUID> chosen;
    // Tried first because the user's key need not match the old name in the details. The test for
    // a held user must come before the comparison: with no held user and no current link, two
    // empty values would compare equal.
    if (*heldUser && currentPerson == *heldUser && !taken.contains(**heldUser))
      chosen = currentPerson;
    else if (currentPerson &&
             std::ranges::any_of(*candidates, [&](const PersonRow& p) { return p.id == *currentPerson; }))
      chosen = currentPerson;
    else if (!candidates->empty())
      chosen = candidates->front().id;
    else {
      // Every live person of this key is taken by another attendee of the record.
      auto made = makePerson(db, cleaned, key, at);
      if (!made) return std::unexpected(made.error());
      chosen = (*made)->id;
    }
    // Marked at once, so the attendees after this one cannot choose the same person.
    taken.insert(*chosen);
    wanted[attendee.id] = *chosen;
  }
  // A link that fits is struck from `wanted`, so what remains afterwards is what has to be made. A
  // second live link for the same attendee finds its entry gone and is tombstoned, as is a link
  // without an attendee id.
  for (const auto& l : current->rows) {
    if (l.attendeeID) {
      auto entry = wanted.find(*l.attendeeID);
      if (entry != wanted.end() && entry->second == l.personID) {
        wanted.erase(entry);
        continue;
      }
    }
    auto gone = db.run("UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                       {stored::moment(at), stored::moment(at), stored::id(deviceID), stored::id(l.id)});
    if (!gone) return gone;
  }
  // Runs after the tombstones, so an attendee who changes person has the old link ended before the
  // new one is made.
  for (const auto& [attendeeID, personID] : wanted) {
    if (auto made = link(db, recordID, personID, Role::attendee, attendeeID, std::nullopt, at); !made) return made;
  }
  return {};
}

}  // namespace tallowmere
