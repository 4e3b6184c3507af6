#include "core/Store/Search/RecordStoreSearch.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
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

std::string RecordStoreSearch::matchExpression(const std::vector<std::string>& terms) {
  // A quoted string is a phrase of the tokens it holds; a doubled quote is a quote character,
  // which the tokenizer then treats as a separator. Nothing else is special inside the quotes.
  std::string phrases;
  for (const auto& term : terms) {
    if (!phrases.empty()) phrases += ' ';
    phrases += '"';
    for (char c : term) {
      if (c == '"') phrases += '"';
      phrases += c;
    }
    phrases += '"';
  }
  return "text : (" + phrases + ")";
}

std::vector<SearchHit> RecordStoreSearch::run(SQLiteConnection& db, std::string_view text, std::int64_t limit) {
  const auto words = terms(text);
  if (words.empty() || limit <= 0) return {};
  // The rowid order is the answer's order (see TurnIndexKeys): the index is walked from its top
  // and each match's line, its record's number and the record looked up, so the query stops at the limit without sorting
  // anything. CROSS JOIN keeps the index as the outer loop.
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
  // A word said in every line matches millions of lines, so the matches are not walked one by
  // one: each step asks the index for the lowest match above a bound, takes its record, and puts
  // the bound above the record's block of keys (TurnIndexKeys), skipping the rest of its lines in
  // one seek. The walk goes up because the index seeks forwards in a term's list of lines but
  // reads the whole list to go backwards. A block shared by recordings of the same millisecond, a
  // start beyond the keys' years or a line without keys is walked a match at a time instead, so
  // nothing is skipped that another record said.
  constexpr std::string_view step =
      "SELECT turnIndex.rowid, turnRecords.recordID, turns.start, records.id IS NOT NULL AND records.deletedAt IS "
      "NULL, records.startedAtMilliseconds, (SELECT COUNT(*) FROM records AS same WHERE same.startedAtMilliseconds = "
      "records.startedAtMilliseconds) FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid "
      "CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef "
      "LEFT JOIN records ON records.id = turnRecords.recordID "
      "WHERE turnIndex MATCH ? AND turnIndex.rowid > ? ORDER BY turnIndex.rowid LIMIT 1";
  const SQLValue expression(matchExpression(words));
  const TurnIndexKeys keys;
  std::vector<SearchHit> hits;
  std::set<base::UUID> found;
  std::optional<std::int64_t> above = std::numeric_limits<std::int64_t>::min();
  while (above) {
    std::optional<std::int64_t> next;
    auto done = db.each(step, {expression, SQLValue(*above)}, [&](const SQLiteRow& row) {
      const auto rowid = row[0].integer();
      const auto id = stored::readID(row[1]);
      const auto start = stored::readSeconds(row[2]);
      if (id && start && row[3].integer().value_or(0) != 0 && found.insert(*id).second) hits.push_back({*id, *start});
      const auto startedAt = row[4].integer();
      const bool ownBlock = rowid && *rowid < 0 && startedAt && row[5].integer() == 1 && keys.reaches(*startedAt);
      next = ownBlock ? keys.block(*startedAt).last : rowid;
    });
    if (!done) return {};
    // Every bound is above the last, since the line just found is; anything else ends the walk.
    above = next && *next > *above ? next : std::nullopt;
  }
  std::ranges::reverse(hits);  // the search's order: the latest recording first
  return hits;
}

// ---- the store's search operations

std::vector<SearchHit> SearchIndex::search(const std::string& text, std::int64_t limit) {
  if (RecordStoreSearch::terms(text).empty()) return {};
  return store_.onQueue([&](SQLiteConnection& db) { return RecordStoreSearch::run(db, text, limit); });
}

std::vector<SearchHit> SearchIndex::searchRecords(const std::string& text) {
  if (RecordStoreSearch::terms(text).empty()) return {};
  return store_.onQueue([&](SQLiteConnection& db) { return RecordStoreSearch::recordsMatching(db, text); });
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
