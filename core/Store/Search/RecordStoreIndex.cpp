/*
 * Turns a transcript into lines with a speaker key each, and swaps them in as a record's entries
 * in the full-text index. Building needs only the transcript and a list of people, while writing
 * runs on the caller's connection: old entries out, new ones in, then the stamp in
 * `records.indexedAt` that later calls compare to skip work already done. The rest tunes the three
 * FTS5 tables for bulk writing. Whether merges are held is kept in the settings of `turnIndex`
 * itself, so holding, stepping and resuming share no state in memory.
 */
#include "core/Store/Search/RecordStoreIndex.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "core/Formats/Attendees.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

namespace {

// Who is behind the people list, looked up once per transcript.
struct Speakers {
  std::map<std::string, base::UUID> byKey;  // the first person of a key keeps it
  std::set<base::UUID> ids;
  std::optional<base::UUID> user;

  // The order of `people` decides: when two share a name key, `emplace` leaves the earlier one in
  // place, and the first person marked as the user is the one taken.
  explicit Speakers(const std::vector<PersonRow>& people) {
    for (const auto& person : people) {
      byKey.emplace(person.nameKey, person.id);
      ids.insert(person.id);
      if (person.isUser && !user) user = person.id;
    }
  }

  // A chosen person counts only while in the list; otherwise the name's key decides, so a choice
  // whose person is gone can still find someone else of that name.
  std::optional<base::UUID> personFor(const Transcript::Name& choice) const {
    if (choice.personID && ids.contains(*choice.personID)) return choice.personID;
    auto found = byKey.find(Attendees::key(choice.name));
    if (found == byKey.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace

std::vector<RecordStoreIndex::Turn> RecordStoreIndex::turns(const Transcript& transcript,
                                                            const std::vector<RecordingDetails::Cut>& cuts,
                                                            double length, const std::vector<PersonRow>& people) {
  return turns(transcript, spokenLines(transcript, cuts, length), people);
}

std::vector<RecordStoreIndex::SpokenLine> RecordStoreIndex::spokenLines(const Transcript& transcript,
                                                                        const std::vector<RecordingDetails::Cut>& cuts,
                                                                        double length) {
  const auto input = TranscriptInput::fromTranscript(transcript, "", marlowgate::Timestamp{}, "", {}, cuts, length, {});
  std::vector<SpokenLine> lines;
  // Joined lines, as the Markdown and PDF copies show them; pauses, silences and gaps say nothing.
  for (auto& line : TranscriptRenderer::lines(input, true, {})) {
    // Only turns with a voice are kept, and a turn joined from several voices goes to the first of
    // them.
    auto* turn = std::get_if<DisplayLine::Turn>(&line.content);
    if (!turn || turn->voiceIDs.empty()) continue;
    lines.push_back({turn->start, turn->voiceIDs.front(), std::move(turn->text)});
  }
  return lines;
}

// The speaker key is the person's id when one is found, else the voice's number: an unnamed voice
// 2 gives "voice:2", and a line whose voice the transcript lacks gives "voice:0".
std::vector<RecordStoreIndex::Turn> RecordStoreIndex::turns(const Transcript& transcript, std::vector<SpokenLine> lines,
                                                            const std::vector<PersonRow>& people) {
  const Speakers speakers(people);
  const auto choices = transcript.presentChoices();
  // Each voice's key once: a transcript has a few voices and hundreds of lines.
  std::map<base::UUID, std::string> keys;
  auto keyOf = [&](const base::UUID& voiceID) -> const std::string& {
    auto known = keys.find(voiceID);
    if (known != keys.end()) return known->second;
    const Transcript::Voice* voice = nullptr;
    for (const auto& v : transcript.voices)
      if (v.id == voiceID) voice = &v;
    std::optional<base::UUID> person;
    // The user's own voice goes to the user whatever name was chosen for it; the choice counts for
    // that voice only when the people hold no user.
    if (voice && voice->isUser && speakers.user) {
      person = speakers.user;
    } else if (auto choice = choices.find(voiceID);
               choice != choices.end() && !choice->second.notParticipant && !choice->second.name.empty()) {
      person = speakers.personFor(choice->second);
    }
    auto key = person ? person->text() : "voice:" + std::to_string(voice ? voice->number : 0);
    return keys.emplace(voiceID, std::move(key)).first->second;
  };
  std::vector<Turn> entries;
  entries.reserve(lines.size());
  for (auto& line : lines) entries.push_back({line.start, keyOf(line.voiceID), std::move(line.text)});
  return entries;
}

SQLResult<std::vector<PersonRow>> RecordStoreIndex::peopleFor(SQLiteConnection& db, const Transcript& transcript) {
  std::map<base::UUID, PersonRow> found;
  // Collected by id, so a person met twice, by id and again by name key, is listed once.
  auto take = [&](SQLResult<RecordRows::Read<PersonRow>> read) -> SQLResult<void> {
    if (!read) return std::unexpected(read.error());
    for (auto& person : read->rows) found.emplace(person.id, std::move(person));
    return {};
  };
  // The user is read whatever the choices say, since a voice can be the user's with no name
  // chosen.
  if (auto done = take(RecordRows::readPeople(db, SQLCondition("isUser = 1 AND deletedAt IS NULL"))); !done)
    return std::unexpected(done.error());
  std::set<std::string> keys;
  for (const auto& [voiceID, choice] : transcript.presentChoices()) {
    // The same choices are passed over as in `turns`; the two tests must stay alike, or `turns`
    // could look for a person who was not read here.
    if (choice.notParticipant || choice.name.empty()) continue;
    if (choice.personID) {
      auto done = take(
          RecordRows::readPeople(db, SQLCondition("id = ? AND deletedAt IS NULL"), {stored::id(*choice.personID)}));
      if (!done) return std::unexpected(done.error());
    }
    // The key is read even when the choice names a person, because `personFor` falls back to it if
    // that person is no longer live. Two choices of one key cost one query, but each person's id
    // is asked for above, before this skip.
    if (!keys.insert(Attendees::key(choice.name)).second) continue;
    auto done = take(RecordRows::readPeople(db, SQLCondition("nameKey = ? AND deletedAt IS NULL"),
                                            {SQLValue(Attendees::key(choice.name))}));
    if (!done) return std::unexpected(done.error());
  }
  std::vector<PersonRow> people;
  people.reserve(found.size());
  for (auto& [id, person] : found) people.push_back(std::move(person));
  // The order every live person is read in, so that the first person of a key is the same one.
  std::ranges::sort(people, [](const PersonRow& a, const PersonRow& b) {
    if (a.nameKey != b.nameKey) return a.nameKey < b.nameKey;
    return a.id.text() < b.id.text();
  });
  return people;
}

SQLResult<void> RecordStoreIndex::replace(SQLiteConnection& db, const base::UUID& recordID,
                                          const std::vector<Turn>& entries,
                                          const marlowgate::Timestamp& transcriptUpdatedAt, bool leavingNewLinesWaiting,
                                          const RecordWords::Row* row) {
  auto start = TurnIndexKeys::startOf(db, recordID);
  if (!start) return std::unexpected(start.error());
  // No start means no row in `records` to hang the entries on: that is a success with nothing
  // written.
  if (!*start) return {};
  TurnIndexKeys keys;
  keys.leavesNewLinesWaiting = leavingNewLinesWaiting;
  // Removal comes first, so that the new lines do not meet the old ones under the same start. Any
  // failure returns at once with the earlier steps done, which is why the caller's transaction has
  // to undo them.
  if (auto done = keys.remove(db, recordID, **start); !done) return done;
  if (auto done = keys.add(db, recordID, **start, entries, row); !done) return done;
  // The stamp is the transcript's time and not the clock's, so a transcript changed while its
  // entries were being built still counts as newer than they are.
  return db.run("UPDATE records SET indexedAt = ? WHERE id = ?",
                {stored::moment(transcriptUpdatedAt), stored::id(recordID)});
}

SQLResult<void> RecordStoreIndex::writeWaiting(SQLiteConnection& db) { return TurnIndexKeys::writeWaiting(db); }

SQLResult<void> RecordStoreIndex::gatherUpTo(SQLiteConnection& db, std::int64_t bytes) {
  // FTS5 takes a setting as an insert into the column named after the table, with the value in
  // `rank`.
  for (const std::string table : {"turnIndex", "recordWords", "wordRecords"})
    if (auto done = db.run("INSERT INTO " + table + " (" + table + ", rank) VALUES ('hashsize', ?)", {SQLValue(bytes)});
        !done)
      return done;
  return {};
}

namespace {

constexpr std::string_view fullTextTables[] = {"turnIndex", "recordWords", "wordRecords"};

SQLResult<void> setIndexMerging(SQLiteConnection& db, std::int64_t segmentsAtOnce, std::int64_t crisis) {
  // The lines' index last, whose setting says whether merges are held.
  for (auto table = std::rbegin(fullTextTables); table != std::rend(fullTextTables); ++table) {
    const std::string name(*table);
    const auto set = "INSERT INTO " + name + " (" + name + ", rank) VALUES (?, ?)";
    if (auto done = db.run(set, {SQLValue("crisismerge"), SQLValue(crisis)}); !done) return done;
    // Since `turnIndex` gets its "automerge" as the very last write, a resume that fails partway
    // still reads as held, and the next `mergeHeldStep` does it again.
    if (auto done = db.run(set, {SQLValue("automerge"), SQLValue(segmentsAtOnce)}); !done) return done;
  }
  return {};
}

}  // namespace

SQLResult<void> RecordStoreIndex::holdMerges(SQLiteConnection& db) {
  return setIndexMerging(db, 0, crisisSegmentsWhileHeld);
}

SQLResult<bool> RecordStoreIndex::mergesHeld(SQLiteConnection& db) {
  // FTS5 keeps its settings in this table of its own. No row for "automerge" means it was not set
  // here, which counts as not held.
  auto held = db.scalar("SELECT v FROM turnIndex_config WHERE k = 'automerge'");
  if (!held) return std::unexpected(held.error());
  return *held && (*held)->integer() == 0;
}

// Each call starts again at the first table and stops at the first one that had work. If
// `turnIndex` changes one row and `recordWords` five, the answer is true and `wordRecords` waits
// for a later call.
SQLResult<bool> RecordStoreIndex::mergeHeldStep(SQLiteConnection& db, std::int64_t pages) {
  auto held = mergesHeld(db);
  if (!held) return std::unexpected(held.error());
  if (!*held) return false;
  for (const auto table : fullTextTables) {
    const std::string name(table);
    // A negative count merges every segment of the table into one, whatever its level; FTS5 tells
    // that it did some work by changing two rows or more.
    const auto before = sqlite3_total_changes64(db.handle());
    if (auto done = db.run("INSERT INTO " + name + " (" + name + ", rank) VALUES ('merge', ?)", {SQLValue(-pages)});
        !done)
      return std::unexpected(done.error());
    if (sqlite3_total_changes64(db.handle()) - before >= 2) return true;
  }
  // Reached only when all three tables had nothing left to merge in this same call.
  if (auto done = setIndexMerging(db, mergedSegmentsAtOnce, crisisSegments); !done)
    return std::unexpected(done.error());
  return false;
}

SQLResult<bool> RecordStoreIndex::replaceUnlessNewer(SQLiteConnection& db, const base::UUID& recordID,
                                                     const std::vector<Turn>& entries,
                                                     const marlowgate::Timestamp& transcriptUpdatedAt) {
  auto indexed = db.scalar("SELECT indexedAt FROM records WHERE id = ?", {stored::id(recordID)});
  if (!indexed) return std::unexpected(indexed.error());
  if (*indexed) {
    const auto indexedAt = stored::readMoment(**indexed);
    // An equal time counts as done: entries from 5000 are skipped when the stamp is 5000 or later
    // and written when it is 4999. A missing or unreadable stamp holds nothing back.
    if (indexedAt && indexedAt->millisecondsSince1970 >= transcriptUpdatedAt.millisecondsSince1970) return false;
  }
  if (auto done = replace(db, recordID, entries, transcriptUpdatedAt); !done) return std::unexpected(done.error());
  return true;
}

// The counterpart of the test in `replaceUnlessNewer`: equal times need no work there or here, so
// a record just stamped by `replace` is not picked again until its transcript changes.
bool RecordStoreIndex::needsEntries(const RecordRow& row) {
  if (!row.transcriptUpdatedAt) return false;
  return !row.indexedAt || row.transcriptUpdatedAt->millisecondsSince1970 > row.indexedAt->millisecondsSince1970;
}

}  // namespace tallowmere
