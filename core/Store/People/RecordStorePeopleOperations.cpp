// Renaming, deleting and merging people across the library, and putting them back. The store
// changes the rows; the library rewrites the record files afterwards, while the records are held
// off reconciliation so that no scan reads them half rewritten.
#include <algorithm>
#include <functional>
#include <set>

#include "base/Expected.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Store/Edits/RowWriteBack.hpp"
#include "core/Store/Folders/HoldOffs.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

namespace {

using Timestamp = marlowgate::Timestamp;
using ActBody = std::function<SQLResult<bool>(SQLiteConnection&, PeopleActOutcome&)>;

// Whether an act on the person must wait: a live record of theirs is being recorded, or is not
// present. A person without live links is never blocked.
SQLResult<std::optional<PersonActBlock>> blockOf(SQLiteConnection& db, const base::UUID& personID) {
  // Both tombstone tests matter: a record that was deleted, or that the person is no longer linked
  // to, must not keep them from being renamed, deleted or merged.
  auto rows = db.rows(
      "SELECT r.availability, r.state FROM recordPeople l JOIN records r ON r.id = l.recordID\n"
      "WHERE l.personID = ? AND l.deletedAt IS NULL AND r.deletedAt IS NULL",
      {stored::id(personID)});
  if (!rows) return std::unexpected(rows.error());
  const auto isText = [](const SQLValue& v, std::string_view text) { return v.text() && *v.text() == text; };
  // Recording is looked for over all the rows before availability is looked at. With one record
  // not present and another being recorded, the answer is recording, whatever order the rows come
  // in.
  if (std::ranges::any_of(*rows, [&](const SQLRow& r) { return isText(r[1], "recording"); }))
    return std::optional(PersonActBlock::recording);
  // The test is negated, so a NULL or an unfamiliar availability counts as unreachable too; only
  // the exact text "present" lets the act go on.
  if (std::ranges::any_of(*rows, [&](const SQLRow& r) { return !isText(r[0], "present"); }))
    return std::optional(PersonActBlock::unreachable);
  return std::optional<PersonActBlock>();
}

// Refuses the act when the person must wait; true when the answer now says why.
SQLResult<bool> refuseIfBlocked(SQLiteConnection& db, const base::UUID& personID, PeopleActOutcome& answer) {
  auto block = blockOf(db, personID);
  if (!block) return std::unexpected(block.error());
  if (*block) answer.value = PeopleActOutcome::Refused{**block};
  // A failed read has already left as an error, so false here means the check ran and found
  // nothing to wait for; the answer is then left as it was.
  return block->has_value();
}

// The records an act has to hold off and hand back for rewriting. DISTINCT is needed because one
// person can have several live links in the same record, such as an attendee link and a speaker
// link.
SQLResult<std::vector<base::UUID>> liveRecordIDs(SQLiteConnection& db, const base::UUID& personID) {
  auto rows = db.rows(
      "SELECT DISTINCT l.recordID FROM recordPeople l JOIN records r ON r.id = l.recordID\n"
      "WHERE l.personID = ? AND l.deletedAt IS NULL AND r.deletedAt IS NULL ORDER BY l.recordID",
      {stored::id(personID)});
  if (!rows) return std::unexpected(rows.error());
  std::vector<base::UUID> ids;
  // An id that cannot be read is passed over without an error, so its record is neither held nor
  // reported.
  for (const auto& r : *rows)
    if (auto id = stored::readID(r[0])) ids.push_back(*id);
  return ids;
}

// The condition must have exactly one placeholder, which takes the id. An empty optional means no
// row matched, which callers keep apart from a failed read.
SQLResult<std::optional<PersonRow>> onePerson(SQLiteConnection& db, SQLCondition condition, const base::UUID& id) {
  auto read = RecordRows::readPeople(db, condition, {stored::id(id)});
  if (!read) return std::unexpected(read.error());
  if (read->rows.empty()) return std::optional<PersonRow>();
  return std::optional(read->rows.front());
}

// The person an act is on when `condition` finds them and nothing makes the act wait; nothing
// otherwise, and the answer then says why when the act must wait.
SQLResult<std::optional<PersonRow>> personToActOn(SQLiteConnection& db, SQLCondition condition,
                                                  const base::UUID& personID, PeopleActOutcome& answer) {
  // The person is looked up before the block is checked, so someone who does not match the
  // condition gives an empty answer and not a refusal.
  auto person = onePerson(db, condition, personID);
  if (!person || !*person) return person;
  auto refused = refuseIfBlocked(db, personID, answer);
  if (!refused) return std::unexpected(refused.error());
  if (*refused) return std::optional<PersonRow>();
  return person;
}

// Unlike liveRecordIDs, this does not join the records table, so it also returns links whose
// record has a tombstone. A person can therefore have more links in a memento than records in the
// hold.
SQLResult<std::vector<RecordPersonLink>> liveLinksOf(SQLiteConnection& db, const base::UUID& personID) {
  auto read = RecordRows::readLinks(db, "personID = ? AND deletedAt IS NULL", {stored::id(personID)});
  if (!read) return std::unexpected(read.error());
  return std::move(read->rows);
}

// The frame of every act: one write whose body decides the answer, takes the hold and changes
// the rows. A hold taken by a body whose transaction then failed is given back.
PeopleActOutcome runAct(RecordStore& store, const ActBody& body) {
  // The answer lives outside the transaction because the body fills it by reference and it is
  // still needed once the write has returned. It is cleared at the start of the body, so nothing
  // from before that run can leak into it.
  PeopleActOutcome answer;
  const auto outcome = store.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    answer = {};
    return body(db, answer);
  });
  // Without a Done no hold was taken, as decide does both together. The answer is then a refusal
  // or empty and goes back as it is, even when the write failed.
  const auto* done = answer.done();
  if (!done) return answer;
  if (outcome == RecordStore::Outcome::failed) {
    // The hold is not part of the transaction, so a rollback does not undo it; without this the
    // records would stay held off for an act that changed nothing. On success the hold is left in
    // place when the act returns.
    store.folders().releaseHoldOff(done->records);
    return {};
  }
  return answer;
}

// Called inside a body once the act is decided, before it writes.
void decide(RecordStore& store, PeopleActOutcome& answer, PeopleMemento memento, std::vector<base::UUID> records) {
  // The hold comes before the first row change, so the records are already held off when the write
  // commits. It is also taken before the list is moved into the answer on the next line. An empty
  // list takes no hold.
  if (!records.empty()) store.folders().holdOffs().change([&](HoldOffs& h) { h.hold(records); });
  answer.value = PeopleActOutcome::Done{std::move(memento), std::move(records)};
}

}  // namespace

// The condition has no isUser test, so the user's own row can be renamed here as well. A name that
// cleans to nothing is turned away before a transaction is opened, with an empty answer.
PeopleActOutcome StorePeople::renamePerson(const base::UUID& personID, const std::string& name,
                                           const Timestamp& moment) {
  const auto cleaned = Attendees::clean(name);
  if (cleaned.empty()) return {};
  return runAct(store_, [&](SQLiteConnection& db, PeopleActOutcome& answer) -> SQLResult<bool> {
    auto person = personToActOn(db, "id = ? AND deletedAt IS NULL", personID, answer);
    if (!person) return std::unexpected(person.error());
    if (!*person) return false;
    auto records = liveRecordIDs(db, personID);
    if (!records) return std::unexpected(records.error());
    // The memento holds the row as read before the update, so it carries the old name and key. Its
    // link list is empty because a rename changes no links.
    decide(store_, answer, {{**person}, {}}, std::move(*records));
    // The key is derived from the same cleaned name and must change with it, or the person would
    // still be looked up under the old name.
    RETURN_IF_FAILED(db.run("UPDATE people SET name = ?, nameKey = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                            {SQLValue(cleaned), SQLValue(Attendees::key(cleaned)), stored::moment(moment),
                             stored::id(store_.deviceID()), stored::id(personID)}));
    return true;
  });
}

// Tombstones the person and their live links in one transaction; no row is removed. The user's own
// row fails the isUser condition, so asking to delete it gives an empty answer.
PeopleActOutcome StorePeople::deletePerson(const base::UUID& personID, const Timestamp& moment) {
  return runAct(store_, [&](SQLiteConnection& db, PeopleActOutcome& answer) -> SQLResult<bool> {
    auto person = personToActOn(db, "id = ? AND deletedAt IS NULL AND isUser = 0", personID, answer);
    if (!person) return std::unexpected(person.error());
    if (!*person) return false;
    // Links on tombstoned records too: an undo must find them as they were.
    auto links = liveLinksOf(db, personID);
    if (!links) return std::unexpected(links.error());
    auto records = liveRecordIDs(db, personID);
    if (!records) return std::unexpected(records.error());
    decide(store_, answer, {{**person}, std::move(*links)}, std::move(*records));
    // One list serves both updates, so their placeholders must stay in the same order: deletedAt,
    // updatedAt, deviceID, then the person's id.
    const std::vector<SQLValue> values{stored::moment(moment), stored::moment(moment), stored::id(store_.deviceID()),
                                       stored::id(personID)};
    // Only live links are touched, so links tombstoned earlier keep their own deletion time. These
    // are the same rows that the memento has just recorded.
    RETURN_IF_FAILED(
        db.run("UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE personID = ? AND deletedAt "
               "IS NULL",
               values));
    RETURN_IF_FAILED(db.run("UPDATE people SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?", values));
    return true;
  });
}

PeopleActOutcome StorePeople::mergePerson(const base::UUID& personID, const base::UUID& targetID,
                                          const Timestamp& moment) {
  return mergePeople({personID}, targetID, moment);
}

// Folds the sources into the target in two phases inside one transaction. First everything is read
// and checked and the memento is built, then the rows change one source at a time. The checks must
// stay ahead of decide, since after it the answer is Done and the hold is taken.
PeopleActOutcome StorePeople::mergePeople(const std::vector<base::UUID>& personIDs, const base::UUID& targetID,
                                          const Timestamp& moment) {
  auto sourceIDs = personIDs;
  // A target left among the sources would be tombstoned and marked as merged into itself. If
  // nothing else was asked for, the list is now empty and so is the answer.
  std::erase(sourceIDs, targetID);
  if (sourceIDs.empty()) return {};
  return runAct(store_, [&](SQLiteConnection& db, PeopleActOutcome& answer) -> SQLResult<bool> {
    std::vector<PersonRow> sources;
    // The merge is all or nothing: one source that is missing, already deleted or the user's own
    // row ends it here before a row is written.
    for (const auto& id : sourceIDs) {
      auto source = onePerson(db, "id = ? AND deletedAt IS NULL AND isUser = 0", id);
      if (!source) return std::unexpected(source.error());
      if (!*source) return false;
      sources.push_back(**source);
    }
    auto target = onePerson(db, "id = ? AND deletedAt IS NULL", targetID);
    if (!target) return std::unexpected(target.error());
    if (!*target) return false;
    // For a target who is not the user, only the sources are checked. The list of records to hold
    // is likewise gathered from the sources alone.
    std::vector<base::UUID> checked = sourceIDs;
    if ((*target)->isUser) checked.push_back(targetID);  // the user's own records are guarded too
    for (const auto& id : checked) {
      auto refused = refuseIfBlocked(db, id, answer);
      if (!refused) return std::unexpected(refused.error());
      if (*refused) return false;
    }
    std::vector<base::UUID> records;
    PeopleMemento memento{sources, {}};
    // The target goes into the memento too, because its voice profile and last appearance may
    // change below.
    memento.people.push_back(**target);
    for (const auto& id : sourceIDs) {
      auto ids = liveRecordIDs(db, id);
      if (!ids) return std::unexpected(ids.error());
      // Sources can share records. With one source in records 1 and 2 and another in 2 and 3, the
      // list becomes 1, 2, 3, so each is held and reported once.
      for (const auto& record : *ids)
        if (std::ranges::find(records, record) == records.end()) records.push_back(record);
      auto links = liveLinksOf(db, id);
      if (!links) return std::unexpected(links.error());
      memento.links.insert(memento.links.end(), links->begin(), links->end());
    }
    auto targetLinks = liveLinksOf(db, targetID);
    if (!targetLinks) return std::unexpected(targetLinks.error());
    memento.links.insert(memento.links.end(), targetLinks->begin(), targetLinks->end());
    decide(store_, answer, std::move(memento), std::move(records));

    // A running copy of the target, updated along with its row, so that each later source is
    // compared with what the earlier ones left and not with the target as first read.
    auto kept = **target;
    for (const auto& source : sources) {
      // Read afresh: links moved from an earlier source now count as the target's.
      auto fromSource = liveLinksOf(db, source.id);
      if (!fromSource) return std::unexpected(fromSource.error());
      auto ofTarget = liveLinksOf(db, targetID);
      if (!ofTarget) return std::unexpected(ofTarget.error());
      for (const auto& l : *fromSource) {
        // All four fields must agree. If source and target are both speakers in one record but for
        // different voices, the link moves to the target; if the voice and attendee match as well,
        // moving it would give the target the same link twice, so it is tombstoned.
        const bool duplicate = std::ranges::any_of(*ofTarget, [&](const RecordPersonLink& t) {
          return t.recordID == l.recordID && t.role == l.role && t.attendeeID == l.attendeeID && t.voiceID == l.voiceID;
        });
        if (duplicate)
          RETURN_IF_FAILED(db.run(
              "UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
              {stored::moment(moment), stored::moment(moment), stored::id(store_.deviceID()), stored::id(l.id)}));
        else
          RETURN_IF_FAILED(
              db.run("UPDATE recordPeople SET personID = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                     {stored::id(targetID), stored::moment(moment), stored::id(store_.deviceID()), stored::id(l.id)}));
      }
      // A profile the target already has is never replaced. Otherwise the first source in the list
      // that has one supplies it, and later sources find it taken.
      if (!kept.voiceProfileID && source.voiceProfileID) {
        RETURN_IF_FAILED(db.run("UPDATE people SET voiceProfileID = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                                {stored::id(*source.voiceProfileID), stored::moment(moment),
                                 stored::id(store_.deviceID()), stored::id(targetID)}));
        kept.voiceProfileID = source.voiceProfileID;
      }
      // The later moment, compared as moments; on a tie the source's.
      auto last = kept.lastAppearedAt;
      // With the target at 1000 and sources at 1500 and 1200, the first source raises it to 1500
      // and the second leaves it there. A source without a moment changes nothing, and if neither
      // side has one it stays empty.
      if (source.lastAppearedAt &&
          (!last || source.lastAppearedAt->millisecondsSince1970 >= last->millisecondsSince1970))
        last = source.lastAppearedAt;
      RETURN_IF_FAILED(
          db.run("UPDATE people SET lastAppearedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                 {stored::moment(last), stored::moment(moment), stored::id(store_.deviceID()), stored::id(targetID)}));
      kept.lastAppearedAt = last;
      // Besides the tombstone, the source's row names the target it went into, which deletePerson
      // does not write.
      RETURN_IF_FAILED(
          db.run("UPDATE people SET deletedAt = ?, mergedIntoID = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                 {stored::moment(moment), stored::id(targetID), stored::moment(moment), stored::id(store_.deviceID()),
                  stored::id(source.id)}));
    }
    return true;
  });
}

// Puts back whole rows, people first and then links, in one transaction. With the memento of an
// act this undoes it; with what peopleState returned it redoes it. It neither checks for a block
// nor takes a hold.
RecordStore::Outcome StorePeople::restore(const PeopleMemento& memento) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    for (const auto& person : memento.people) RETURN_IF_FAILED(writeBack(db, "people", RecordRows::values(person)));
    for (const auto& link : memento.links) RETURN_IF_FAILED(writeBack(db, "recordPeople", RecordRows::values(link)));
    return true;
  });
}

// Reads the present state of the rows a memento names. For a redo it must be called before
// restore, which overwrites that state. A row that is gone or cannot be read is left out without
// an error.
PeopleMemento StorePeople::peopleState(const PeopleMemento& memento, const std::vector<base::UUID>& recordIDs) {
  return host_.onQueue([&](SQLiteConnection& db) {
    PeopleMemento now;
    for (const auto& person : memento.people) {
      // There is no deletedAt condition, here or for the links by id, because after a delete or
      // merge the rows wanted are largely tombstoned ones.
      auto read = RecordRows::readPeople(db, "id = ?", {stored::id(person.id)});
      if (read && !read->rows.empty()) now.people.push_back(read->rows.front());
    }
    std::set<base::UUID> seen;
    for (const auto& link : memento.links) {
      auto read = RecordRows::readLinks(db, "id = ?", {stored::id(link.id)});
      if (read && !read->rows.empty()) {
        now.links.push_back(read->rows.front());
        // A memento link that is still live turns up again when its record is read below;
        // remembering its id keeps it from being listed twice.
        seen.insert(link.id);
      }
    }
    // Links made since in the records the act touched, so that a redo tombstones them again.
    for (const auto& recordID : recordIDs) {
      auto read = RecordRows::readLinks(db, "recordID = ? AND deletedAt IS NULL", {stored::id(recordID)});
      if (!read) continue;
      for (const auto& link : read->rows)
        if (!seen.contains(link.id)) now.links.push_back(link);
    }
    return now;
  });
}

std::vector<RecordPersonLink> StorePeople::peopleLinks() {
  return host_.onQueue([&](SQLiteConnection& db) {
    return host_.keepReadable(
        "recordPeople", RecordRows::readLinks(
                            db, "deletedAt IS NULL AND recordID IN (SELECT id FROM records WHERE deletedAt IS NULL)"));
  });
}

// A failed read gives the same empty list as a store without series. A row with an unreadable id
// is dropped, while one with an unreadable name stays with an empty name.
std::vector<SeriesRow> StorePeople::series() {
  return host_.onQueue([&](SQLiteConnection& db) {
    std::vector<SeriesRow> all;
    auto rows = db.rows("SELECT id, name FROM series WHERE deletedAt IS NULL ORDER BY name");
    if (!rows) return all;
    for (const auto& r : *rows)
      if (auto id = stored::readID(r[0])) all.push_back({*id, stored::readText(r[1]).value_or("")});
    return all;
  });
}

RecordStore::Outcome StorePeople::seedPerson(const std::string& name, const Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // Only failure is looked at; the person found or made is not passed on.
    RETURN_IF_FAILED(RecordStorePeople{store_.deviceID()}.findOrMakePerson(db, name, moment));
    return true;
  });
}

std::optional<base::UUID> StorePeople::seedSeries(const std::string& name, const std::vector<base::UUID>& recordIDs,
                                                  const Timestamp& moment) {
  // The id is chosen before the write so that the rows and the return value share it. It is
  // returned only if the write did not fail.
  const auto seriesID = base::UUID::random();
  const auto outcome = store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    RETURN_IF_FAILED(db.run("INSERT INTO series (id, createdAt, updatedAt, deviceID, name) VALUES (?, ?, ?, ?, ?)",
                            {stored::id(seriesID), stored::moment(moment), stored::moment(moment),
                             stored::id(store_.deviceID()), SQLValue(name)}));
    // An id that matches no record updates nothing and is no error, so the series can end up with
    // fewer records than were passed.
    for (const auto& recordID : recordIDs)
      RETURN_IF_FAILED(db.run("UPDATE records SET seriesID = ?, updatedAt = ? WHERE id = ?",
                              {stored::id(seriesID), stored::moment(moment), stored::id(recordID)}));
    return true;
  });
  if (outcome == Outcome::failed) return std::nullopt;
  return seriesID;
}

}  // namespace tallowmere
