#include "core/Store/RecordStoreSearch.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <limits>
#include <optional>

#include "core/Store/RecordStore.hpp"
#include "core/Store/RecordStoreIndex.hpp"
#include "core/Store/StoredValues.hpp"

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
  // A word in every line of every record matches millions of lines, so the matches are not walked
  // one by one: each step asks the index for the highest match below a bound, takes its record,
  // and puts the bound below that record's lowest line, skipping the rest of its lines. A
  // record's lines are one run of rowids (TurnIndexKeys writes each record's entries together),
  // so nothing of another record is skipped. Each step is one seek in the index per record found.
  constexpr std::string_view step =
      "SELECT turnRecords.recordID, turns.start, records.id IS NOT NULL AND records.deletedAt IS NULL, "
      "(SELECT MIN(own.id) FROM turns AS own WHERE own.recordRef = turns.recordRef) "
      "FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid "
      "CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef "
      "LEFT JOIN records ON records.id = turnRecords.recordID "
      "WHERE turnIndex MATCH ? AND turnIndex.rowid < ? ORDER BY turnIndex.rowid DESC LIMIT 1";
  const SQLValue expression(matchExpression(words));
  std::vector<SearchHit> hits;
  std::optional<std::int64_t> below = std::numeric_limits<std::int64_t>::max();
  while (below) {
    std::optional<std::int64_t> next;
    auto done = db.each(step, {expression, SQLValue(*below)}, [&](const SQLiteRow& row) {
      auto id = stored::readID(row[0]);
      auto start = stored::readSeconds(row[1]);
      if (id && start && row[2].integer().value_or(0) != 0) hits.push_back({*id, *start});
      next = row[3].integer();
    });
    if (!done) return {};
    // The lowest line is below the bound, since the line just found is; anything else ends the walk.
    below = next && *next < *below ? next : std::nullopt;
  }
  return hits;
}

// ---- the store's search operations

std::vector<SearchHit> RecordStore::search(const std::string& text, std::int64_t limit) {
  if (RecordStoreSearch::terms(text).empty()) return {};
  return onQueue([&](SQLiteConnection& db) { return RecordStoreSearch::run(db, text, limit); });
}

std::vector<SearchHit> RecordStore::searchRecords(const std::string& text) {
  if (RecordStoreSearch::terms(text).empty()) return {};
  return onQueue([&](SQLiteConnection& db) { return RecordStoreSearch::recordsMatching(db, text); });
}

RecordStore::Outcome RecordStore::indexTranscript(const base::UUID& recordID,
                                                  const std::vector<RecordStoreIndex::Turn>& entries,
                                                  const marlowgate::Timestamp& transcriptUpdatedAt) {
  return write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordStoreIndex::replace(db, recordID, entries, transcriptUpdatedAt); !done)
      return std::unexpected(done.error());
    return false;  // the library's lists do not show the index
  });
}

std::vector<RecordRow> RecordStore::recordsNeedingIndex() {
  auto live = records();
  std::erase_if(live, [](const RecordRow& row) { return !RecordStoreIndex::needsEntries(row); });
  return live;
}

void RecordStore::async(std::function<void()> work) { queue_.async(std::move(work)); }

void RecordStore::sync(const std::function<void()>& work) { queue_.sync(work); }

}  // namespace tallowmere
