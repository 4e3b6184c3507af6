#include "core/Store/Search/RecordStoreSearch.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/UUIDHash.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/IndexTokens.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordWords.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"

namespace tallowmere {

std::vector<std::string> RecordStoreSearch::terms(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t start = at;
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    // A broken byte sequence is kept as it is: it cannot be white space.
    if (c >= 0 && u_isUWhiteSpace(c)) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

namespace {

// Each text as an FTS5 string, the strings separated by spaces. A quoted string is a phrase of the
// tokens it holds; a doubled quote is a quote character, which the tokenizer then treats as a
// separator. Nothing else is special inside the quotes.
std::string ftsStrings(const std::vector<std::string>& texts) {
  std::string strings;
  for (const auto& text : texts) {
    if (!strings.empty()) strings += ' ';
    strings += '"';
    for (char c : text) {
      if (c == '"') strings += '"';
      strings += c;
    }
    strings += '"';
  }
  return strings;
}

}  // namespace

std::string RecordStoreSearch::matchExpression(const std::vector<std::string>& terms) {
  return "text : (" + ftsStrings(terms) + ")";
}

std::vector<SearchHit> RecordStoreSearch::run(SQLiteConnection& db, std::string_view text, std::int64_t limit) {
  const auto words = terms(text);
  if (words.empty() || limit <= 0) return {};
  // The rowid order is the answer's order (see TurnIndexKeys): the index is walked from its top
  // and each match's line, its record's number and the record looked up, so the query stops at the limit without
  // sorting anything. CROSS JOIN keeps the index as the outer loop.
  constexpr std::string_view query =
      "SELECT turnRecords.recordID, turns.start FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid "
      "CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef CROSS JOIN records ON records.id = "
      "turnRecords.recordID "
      "WHERE turnIndex MATCH ? AND records.deletedAt IS NULL ORDER BY turnIndex.rowid DESC LIMIT ?";
  // Each hit is decoded where SQLite holds its row, with no copy of the row in between: the first
  // search after opening runs on memory the store's thread has not used yet, where every
  // allocation costs the first touch of its pages.
  std::vector<SearchHit> hits;
  hits.reserve(db.rowsLastRead(query));
  auto done = db.each(query, {SQLValue(matchExpression(words)), SQLValue(limit)}, [&](const SQLiteRow& row) {
    auto id = stored::readID(row[0]);
    auto start = stored::readSeconds(row[1]);
    if (id && start) hits.push_back({*id, *start});
  });
  if (!done) return {};
  return hits;
}

std::vector<SearchHit> RecordStoreSearch::recordsMatching(SQLiteConnection& db, std::string_view text) {
  const auto words = terms(text);
  if (words.empty()) return {};
  // Most searches match fewer lines than one bounded search answers: those lines are all of them.
  if (auto lines = run(db, text, hitLimit); static_cast<std::int64_t>(lines.size()) < hitLimit) {
    std::vector<SearchHit> hits;
    for (const auto& line : lines) {
      if (!hits.empty() && hits.back().recordID == line.recordID)
        hits.back() = line;  // a record's lines come together, by start: the last one stays
      else
        hits.push_back(line);
    }
    return hits;
  }
  // A word said in every line matches millions of lines. They are walked once in key order,
  // reading nothing but their keys: a key names its recording's start (TurnIndexKeys), and a
  // start that one record alone has names that record, so its lines need no look-up. Asking the
  // index again past each record's block instead costs a seek in every segment of the index per
  // record, tens to hundreds of microseconds, more than walking its five hundred lines. Lines of a
  // start shared by recordings of the same millisecond, beyond the keys' years or without keys are
  // looked up one by one, so nothing is skipped that another record said.
  return everyRecordWalked(db, matchExpression(words));
}

namespace {

struct Owner {
  base::UUID id;
  bool live = false;
  int records = 0;  // how many records began in that millisecond
};

// Every record by its start, read once per walk.
SQLResult<std::unordered_map<std::int64_t, Owner>> ownersByStart(SQLiteConnection& db) {
  std::unordered_map<std::int64_t, Owner> owners;
  auto done =
      db.each("SELECT id, startedAtMilliseconds, deletedAt IS NULL FROM records", {}, [&](const SQLiteRow& row) {
        const auto id = stored::readID(row[0]);
        const auto start = row[1].integer();
        if (!id || !start) return;
        auto& owner = owners[*start];
        if (++owner.records == 1) owner = {*id, row[2].integer().value_or(0) != 0, 1};
      });
  if (!done) return std::unexpected(done.error());
  return owners;
}

}  // namespace

std::vector<SearchHit> RecordStoreSearch::everyRecordWalked(SQLiteConnection& db, const std::string& expression) {
  // One read for all the statements below: outside a transaction each statement locks the file,
  // checks it for changes and unlocks it again, which for one look-up per record cost more than
  // the look-ups.
  if (!db.execute("SAVEPOINT recordsMatching")) return {};
  auto hits = everyRecordWalkedInOneRead(
      db, expression, {{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}});
  (void)db.execute("RELEASE recordsMatching");
  return hits;
}

std::vector<SearchHit> RecordStoreSearch::everyRecordWalkedInOneRead(SQLiteConnection& db,
                                                                     const std::string& expression,
                                                                     const std::vector<KeyRange>& ranges) {
  auto owners = ownersByStart(db);
  if (!owners) return {};
  const TurnIndexKeys keys;
  // The first line met of each record, in key order: its last by start (a record's first line
  // takes the highest key of its run). A record is known at once or after its line is looked up.
  struct Met {
    std::int64_t rowid;
    std::optional<base::UUID> id;
  };
  std::vector<Met> met;
  std::optional<std::int64_t> lastMoment;
  auto walk = [&](const SQLiteRow& row) {
    const auto rowid = row[0].integer();
    if (!rowid) return;
    const auto moment = keys.momentOf(*rowid);
    if (moment && moment == lastMoment) return;  // the same record's block
    lastMoment = moment;
    auto owner = moment ? owners->find(*moment) : owners->end();
    if (owner != owners->end() && owner->second.records == 1 && TurnIndexKeys::reaches(*moment)) {
      if (owner->second.live) met.push_back({*rowid, owner->second.id});
    } else {
      lastMoment.reset();  // every line of a shared block is looked up
      met.push_back({*rowid, std::nullopt});
    }
  };
  for (const auto& [first, last] : ranges) {
    auto done = db.each("SELECT rowid FROM turnIndex WHERE turnIndex MATCH ? AND rowid BETWEEN ? AND ? ORDER BY rowid",
                        {SQLValue(expression), SQLValue(first), SQLValue(last)}, walk);
    if (!done) return {};
  }
  constexpr std::string_view lineOf =
      "SELECT turnRecords.recordID, turns.start, records.id IS NOT NULL AND records.deletedAt IS NULL FROM turns "
      "CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef LEFT JOIN records ON records.id = "
      "turnRecords.recordID WHERE turns.id = ?";
  std::vector<SearchHit> hits;
  std::set<base::UUID> found;
  for (const auto& line : met) {
    if (line.id && found.contains(*line.id)) continue;
    std::optional<SearchHit> hit;
    auto read = db.each(lineOf, {SQLValue(line.rowid)}, [&](const SQLiteRow& row) {
      const auto id = stored::readID(row[0]);
      const auto start = stored::readSeconds(row[1]);
      if (id && start && row[2].integer().value_or(0) != 0) hit = SearchHit{*id, *start};
    });
    if (!read) return {};
    if (hit && found.insert(hit->recordID).second) hits.push_back(*hit);
  }
  std::ranges::reverse(hits);  // the search's order: the latest recording first
  return hits;
}

namespace {

// A record with a line that says every token of the words typed.
struct Candidate {
  base::UUID id;
  std::int64_t record = 0;  // its number in turnRecords
  std::int64_t start = 0;   // startedAtMilliseconds
};

// The FTS5 expression of single tokens, each a string of its own: all of them at one place of the
// row, which in `recordWords` is one line.
std::string everyTokenInOneLine(const std::vector<std::string>& tokens) {
  const auto strings = ftsStrings(tokens);
  return tokens.size() == 1 ? strings : "NEAR(" + strings + ", 0)";
}

// The records whose row says every token in one line, by their number: the number is the row's
// key, so each costs a step of the index and no search. One token is asked of `wordRecords`,
// which knows no lines and needs none for it; several of `recordWords`.
SQLResult<std::vector<Candidate>> recordsWithWords(SQLiteConnection& db, const std::vector<std::string>& tokens) {
  constexpr std::string_view saying =
      "SELECT turnRecords.recordID, turnRecords.id FROM wordRecords CROSS JOIN turnRecords ON turnRecords.id = "
      "wordRecords.rowid WHERE wordRecords MATCH ?";
  constexpr std::string_view sayingInOneLine =
      "SELECT turnRecords.recordID, turnRecords.id FROM recordWords CROSS JOIN turnRecords ON turnRecords.id = "
      "recordWords.rowid WHERE recordWords MATCH ?";
  const auto query = tokens.size() == 1 ? saying : sayingInOneLine;
  std::vector<Candidate> found;
  found.reserve(db.rowsLastRead(query));
  auto done = db.each(query, {SQLValue(everyTokenInOneLine(tokens))}, [&](const SQLiteRow& row) {
    const auto id = stored::readID(row[0]);
    const auto record = row[1].integer();
    if (id && record) found.push_back({*id, *record, 0});
  });
  if (!done) return std::unexpected(done.error());
  return found;
}

// Keeps the candidates whose record is live, each with its start: up to `lookedUpOneByOne` looked
// up by id, more matched against one walk of the live records. Both read `liveRecordStarts` alone,
// never the records' rows.
SQLResult<void> keepLive(SQLiteConnection& db, std::vector<Candidate>& candidates, std::size_t lookedUpOneByOne) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.id < b.id; });
  std::vector<std::pair<base::UUID, std::int64_t>> starts;  // of live records, by id
  auto read = [&](const SQLiteRow& row) {
    if (auto id = stored::readID(row[0])) starts.emplace_back(*id, row[1].integer().value_or(0));
  };
  if (candidates.size() <= lookedUpOneByOne) {
    for (const auto& candidate : candidates) {
      auto done = db.each(
          "SELECT id, startedAtMilliseconds FROM records INDEXED BY liveRecordStarts WHERE id = ? AND deletedAt IS "
          "NULL",
          {stored::id(candidate.id)}, read);
      if (!done) return std::unexpected(done.error());
    }
  } else {
    auto done = db.each(
        "SELECT id, startedAtMilliseconds FROM records INDEXED BY liveRecordStarts WHERE deletedAt IS NULL", {}, read);
    if (!done) return std::unexpected(done.error());
  }
  // The index gives them by id already, unless an id is stored in another form than its own.
  if (!std::is_sorted(starts.begin(), starts.end())) std::sort(starts.begin(), starts.end());
  auto live = starts.begin();
  std::erase_if(candidates, [&](Candidate& candidate) {
    while (live != starts.end() && live->first < candidate.id) ++live;
    if (live == starts.end() || live->first != candidate.id) return true;
    candidate.start = live->second;
    return false;
  });
  return {};
}

// The live records whose row says every token in one line, the latest recording first.
SQLResult<std::vector<Candidate>> recordsSayingEvery(SQLiteConnection& db, const std::vector<std::string>& tokens,
                                                     std::size_t lookedUpOneByOne) {
  auto found = recordsWithWords(db, tokens);
  if (!found) return std::unexpected(found.error());
  if (auto live = keepLive(db, *found, lookedUpOneByOne); !live) return std::unexpected(live.error());
  std::sort(found->begin(), found->end(), [](const Candidate& a, const Candidate& b) {
    return a.start != b.start ? a.start > b.start : a.id < b.id;
  });
  return found;
}

// Whether one of the record's lines matches the expression: asked of its block of keys, and of
// the loose lines when there are any.
SQLResult<bool> oneLineSays(SQLiteConnection& db, const std::string& expression, const Candidate& candidate,
                            bool looseLines) {
  constexpr std::string_view inRange =
      "SELECT 1 FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid WHERE turnIndex MATCH ? AND "
      "turnIndex.rowid BETWEEN ? AND ? AND turns.recordRef = ? LIMIT 1";
  const auto block = TurnIndexKeys{}.block(candidate.start);
  std::vector<TurnIndexKeys::Block> ranges{block};
  if (looseLines) ranges.push_back({0, std::numeric_limits<std::int64_t>::max()});
  for (const auto& range : ranges) {
    auto found = db.scalar(inRange, {SQLValue(expression), range.first, range.last, candidate.record});
    if (!found) return std::unexpected(found.error());
    if (*found) return true;
  }
  return false;
}

}  // namespace

namespace {

// Whether the text is one word the index makes one token of.
SQLResult<bool> isOneToken(SQLiteConnection& db, std::string_view text) {
  const auto words = RecordStoreSearch::terms(text);
  if (words.size() != 1) return false;
  auto made = IndexTokens::of(db, words.front());
  if (!made) return std::unexpected(made.error());
  return made->size() == 1;
}

std::vector<base::UUID> idsOf(const std::vector<SearchHit>& hits) {
  std::vector<base::UUID> ids;
  ids.reserve(hits.size());
  for (const auto& hit : hits) ids.push_back(hit.recordID);
  return ids;
}

}  // namespace

std::vector<base::UUID> RecordStoreSearch::recordsSaying(SQLiteConnection& db, std::string_view text,
                                                         std::size_t checkedOneByOne, std::size_t lookedUpOneByOne) {
  if (terms(text).empty()) return {};
  // One read for all the statements: see everyRecordWalked.
  if (!db.execute("SAVEPOINT recordsSaying")) return {};
  auto records = recordsSayingInOneRead(db, text, checkedOneByOne, lookedUpOneByOne);
  (void)db.execute("RELEASE recordsSaying");
  return records;
}

std::vector<base::UUID> RecordStoreSearch::recordsSayingInOneRead(SQLiteConnection& db, std::string_view text,
                                                                  std::size_t checkedOneByOne,
                                                                  std::size_t lookedUpOneByOne) {
  auto through = RecordWords::writtenThrough(db);
  if (!through) return {};
  if (*through) {
    // Every record has its row of `wordRecords` already, which answers a word of one token alone.
    auto alone = isOneToken(db, text);
    if (!alone) return {};
    if (!*alone) return recordsSayingPartlyWritten(db, text, **through, checkedOneByOne, lookedUpOneByOne);
  }
  auto byWords = recordsSayingByTheirWords(db, text, checkedOneByOne, lookedUpOneByOne);
  if (!byWords) return {};
  return *byWords ? std::move(**byWords) : idsOf(recordsMatching(db, text));
}

SQLResult<std::optional<std::vector<base::UUID>>> RecordStoreSearch::recordsSayingByTheirWords(
    SQLiteConnection& db, std::string_view text, std::size_t checkedOneByOne, std::size_t lookedUpOneByOne) {
  const auto words = terms(text);
  std::vector<std::string> tokens;
  bool phrases = false;  // a word of several tokens must also have them in order
  for (const auto& word : words) {
    auto made = IndexTokens::of(db, word);
    if (!made) return std::unexpected(made.error());
    // A word of nothing but separators: what the lines answer for it is the answer.
    if (made->empty()) return std::nullopt;
    phrases = phrases || made->size() > 1;
    tokens.insert(tokens.end(), made->begin(), made->end());
  }
  auto candidates = recordsSayingEvery(db, tokens, lookedUpOneByOne);
  if (!candidates) return std::unexpected(candidates.error());
  std::vector<base::UUID> ids;
  ids.reserve(candidates->size());
  // Words of one token each, said in one line: those are the records.
  if (!phrases) {
    for (const auto& candidate : *candidates) ids.push_back(candidate.id);
    return ids;
  }
  if (candidates->size() > checkedOneByOne) return std::nullopt;
  auto loose = db.scalar("SELECT 1 FROM turns WHERE id >= 0 LIMIT 1");
  if (!loose) return std::unexpected(loose.error());
  const auto expression = matchExpression(words);
  for (const auto& candidate : *candidates) {
    auto says = oneLineSays(db, expression, candidate, loose->has_value());
    if (!says) return std::unexpected(says.error());
    if (*says) ids.push_back(candidate.id);
  }
  return ids;
}

namespace {

// The live records' lines matching the expression in the ranges of keys, while fewer than one
// bounded search answers; none past that (or when the query fails, which the walk meets again).
std::optional<std::vector<SearchHit>> boundedLinesIn(SQLiteConnection& db, const std::string& expression,
                                                     const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
  constexpr std::string_view query =
      "SELECT turnRecords.recordID, turns.start FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid "
      "CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef CROSS JOIN records ON records.id = "
      "turnRecords.recordID WHERE turnIndex MATCH ? AND turnIndex.rowid BETWEEN ? AND ? AND records.deletedAt IS "
      "NULL LIMIT ?";
  std::vector<SearchHit> hits;
  for (const auto& [first, last] : ranges) {
    const auto room = RecordStoreSearch::hitLimit - static_cast<std::int64_t>(hits.size());
    auto done = db.each(query, {SQLValue(expression), SQLValue(first), SQLValue(last), SQLValue(room)},
                        [&](const SQLiteRow& row) {
                          auto id = stored::readID(row[0]);
                          auto start = stored::readSeconds(row[1]);
                          if (id && start) hits.push_back({*id, *start});
                        });
    if (!done || static_cast<std::int64_t>(hits.size()) >= RecordStoreSearch::hitLimit) return std::nullopt;
  }
  return hits;
}

}  // namespace

std::vector<base::UUID> RecordStoreSearch::recordsSayingPartlyWritten(SQLiteConnection& db, std::string_view text,
                                                                      std::int64_t through, std::size_t checkedOneByOne,
                                                                      std::size_t lookedUpOneByOne) {
  auto byWords = recordsSayingByTheirWords(db, text, checkedOneByOne, lookedUpOneByOne);
  if (!byWords) return {};
  // Asked of the lines whole, the answer is every record's already.
  if (!*byWords) return idsOf(recordsMatching(db, text));
  // The rest's lines lie in the blocks of their starts, from the earliest to the latest; a record
  // without a row has loose lines only. Written records inside that span are walked too: their
  // lines answer as their rows do.
  auto span = db.rows(
      "SELECT min(records.startedAtMilliseconds), max(records.startedAtMilliseconds) FROM turnRecords CROSS JOIN "
      "records ON records.id = turnRecords.recordID WHERE turnRecords.id > ?",
      {through});
  if (!span) return {};
  std::vector<KeyRange> ranges;
  if (!span->empty() && (*span)[0][0].integer() && (*span)[0][1].integer()) {
    const TurnIndexKeys keys;
    ranges.emplace_back(keys.block(*(*span)[0][0].integer()).first, keys.block(*(*span)[0][1].integer()).last);
  }
  ranges.emplace_back(0, std::numeric_limits<std::int64_t>::max());
  const auto expression = matchExpression(terms(text));
  // Most words match fewer lines there than one bounded search answers: those lines are all of
  // them, each looked up, with no walk of every record's start.
  auto inTheLines = boundedLinesIn(db, expression, ranges);
  if (!inTheLines) inTheLines = everyRecordWalkedInOneRead(db, expression, ranges);
  if (inTheLines->empty()) return std::move(**byWords);
  // Both answers in one, the latest recording first, as the rows alone answer.
  std::unordered_set<base::UUID, base::UUIDHash> found(byWords->value().begin(), byWords->value().end());
  for (const auto& hit : *inTheLines) found.insert(hit.recordID);
  std::vector<std::pair<std::int64_t, base::UUID>> starts;
  starts.reserve(found.size());
  auto read =
      db.each("SELECT id, startedAtMilliseconds FROM records INDEXED BY liveRecordStarts WHERE deletedAt IS NULL", {},
              [&](const SQLiteRow& row) {
                if (auto id = stored::readID(row[0]); id && found.contains(*id))
                  starts.emplace_back(row[1].integer().value_or(0), *id);
              });
  if (!read) return {};
  std::sort(starts.begin(), starts.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  std::vector<base::UUID> ids;
  ids.reserve(starts.size());
  for (const auto& start : starts) ids.push_back(start.second);
  return ids;
}

void RecordStoreSearch::readRecordLookups(SQLiteConnection& db) {
  // The table itself, not the index that holds the same column.
  (void)db.scalar("SELECT count(recordID) FROM turnRecords NOT INDEXED");
  (void)db.scalar(
      "SELECT count(startedAtMilliseconds) FROM records INDEXED BY liveRecordStarts WHERE deletedAt IS NULL");
}

// ---- the store's search operations

std::vector<SearchHit> SearchIndex::search(const std::string& text, std::int64_t limit) {
  if (RecordStoreSearch::terms(text).empty()) return {};
  return readBeside([&](SQLiteConnection& db) { return RecordStoreSearch::run(db, text, limit); });
}

std::vector<base::UUID> SearchIndex::recordsSaying(const std::string& text) {
  if (RecordStoreSearch::terms(text).empty()) return {};
  return readBeside([&](SQLiteConnection& db) { return RecordStoreSearch::recordsSaying(db, text); });
}

void SearchIndex::recordsSayingLatest(const std::string& text, RecordsAnswered answered) {
  typing_.noteAsked(text);
  auto work = [text](SQLiteConnection& db) { return RecordStoreSearch::recordsSaying(db, text); };
  // Blank text is asked too: it supersedes the ask before it, and answers none.
  reader_.readLatest(work, answered, [this, work, answered] {
    // Not from the searches' queue: `fileReplaced` waits for it from the store's.
    host_.queue().async([this, work, answered] { answered(work(host_.connection())); });
  });
}

RecordStore::Outcome SearchIndex::indexTranscript(const base::UUID& recordID,
                                                  const std::vector<RecordStoreIndex::Turn>& entries,
                                                  const marlowgate::Timestamp& transcriptUpdatedAt) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordStoreIndex::replace(db, recordID, entries, transcriptUpdatedAt); !done)
      return std::unexpected(done.error());
    return false;  // the library's lists do not show the index
  });
}

std::vector<RecordRow> SearchIndex::recordsNeedingIndex() {
  auto live = store_.records();
  std::erase_if(live, [](const RecordRow& row) { return !RecordStoreIndex::needsEntries(row); });
  return live;
}

}  // namespace tallowmere
