#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Search/SearchHit.hpp"

namespace tallowmere {

// How a person's search text is asked of the full-text index. Every word typed must occur in a
// line's words (any order); words match whole tokens, whatever their case or accents. The text is
// never read as query syntax: quotes, stars, colons, parentheses and the words AND, OR, NOT and
// NEAR are matched as what they are. Only what was said is searched, never the speaker keys.
struct RecordStoreSearch {
  // The most hits one search answers: the latest recordings' lines win.
  static constexpr std::int64_t hitLimit = 1000;

  // The text split at every white-space character (Unicode's White_Space, line breaks included).
  static std::vector<std::string> terms(std::string_view text);

  // The FTS5 match expression of the terms: each a quoted string, all of them within the text column.
  static std::string matchExpression(const std::vector<std::string>& terms);

  // The matching lines of live records, the latest recording first and within a record by start;
  // at most `limit`. An empty list when there is nothing to search for or the query fails.
  static std::vector<SearchHit> run(SQLiteConnection& db, std::string_view text, std::int64_t limit = hitLimit);

  // Every live record with a matching line, each once with its last matching line, the latest
  // recording first; however many lines match, so a count of records found is exact. An empty
  // list when there is nothing to search for or the query fails.
  static std::vector<SearchHit> recordsMatching(SQLiteConnection& db, std::string_view text);

  // The same records, without their lines: asked of which records say which words
  // (`recordWords`, which knows which lines of a record say each word, or for a single word
  // `wordRecords`, which knows only which records say it), so a word every record says costs one
  // entry a record, not one a line. Where a word typed is several tokens (a phrase,
  // such as "don't"), the records with one line saying every token are checked against the lines
  // for the tokens in order: one by one when they are at most `checkedOneByOne`, else by walking
  // the matching lines once. The latest recording first.
  // Whether each record found is live is asked of it by its id when they are at most
  // `lookedUpOneByOne`, else read from one walk of the records.
  static std::vector<base::UUID> recordsSaying(SQLiteConnection& db, std::string_view text,
                                               std::size_t checkedOneByOne = recordsCheckedOneByOne,
                                               std::size_t lookedUpOneByOne = recordsLookedUpOneByOne);

  // Past this many records found, one walk of every live record's id and start costs less than
  // asking for each by id (a statement run and a search of the index each).
  static constexpr std::size_t recordsLookedUpOneByOne = 1000;

  // Reads into the cache the pages that every search of the records reads, whatever its words:
  // each record's id by its number, and each live record's id and start. Kept there (about a
  // megabyte for ten thousand records), they spare the first search after the cache was emptied a
  // read of the file per page.
  static void readRecordLookups(SQLiteConnection& db);

  // Asking one record's lines costs a seek in every segment of the line index, tens to hundreds
  // of microseconds: past this many records, walking the matching lines costs less.
  static constexpr std::size_t recordsCheckedOneByOne = 200;

 private:
  // `recordsMatching` for an expression that matches more lines than one bounded search answers.
  static std::vector<SearchHit> everyRecordWalked(SQLiteConnection& db, const std::string& expression);
  // The lines matching the expression are walked in these ranges of keys, each first to last, the
  // ranges in key order.
  using KeyRange = std::pair<std::int64_t, std::int64_t>;
  static std::vector<SearchHit> everyRecordWalkedInOneRead(SQLiteConnection& db, const std::string& expression,
                                                           const std::vector<KeyRange>& ranges);
  // While a library adopted whole has its rows of `recordWords` written only through the record
  // numbered `through`, a text of several tokens: those rows answer for the records written, and
  // the lines only for the rest, walked in the keys of the rest's starts (and the loose lines). A
  // text of one token is answered by `wordRecords`, which holds every record's row meanwhile.
  static std::vector<base::UUID> recordsSayingPartlyWritten(SQLiteConnection& db, std::string_view text,
                                                            std::int64_t through, std::size_t checkedOneByOne,
                                                            std::size_t lookedUpOneByOne);
  // The words' answer from the rows of which records say which words alone; none when only the
  // lines can tell (a word of nothing but separators, or phrases said in too many records).
  static SQLResult<std::optional<std::vector<base::UUID>>> recordsSayingByTheirWords(SQLiteConnection& db,
                                                                                     std::string_view text,
                                                                                     std::size_t checkedOneByOne,
                                                                                     std::size_t lookedUpOneByOne);
  static std::vector<base::UUID> recordsSayingInOneRead(SQLiteConnection& db, std::string_view text,
                                                        std::size_t checkedOneByOne, std::size_t lookedUpOneByOne);
};

}  // namespace tallowmere
