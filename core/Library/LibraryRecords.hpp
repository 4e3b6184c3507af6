#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "base/UUIDHash.hpp"
#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Library/LibraryRowState.hpp"
#include "core/Library/LibraryRowsKept.hpp"
#include "core/Library/LibrarySearch.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class LibraryModel;

// The records list of the library window: the records the list filter leaves, their rows and
// day groups, the search typed over them, each record's state, and deleting records. Rows are
// kept between reads and made again only for records whose store row, people or state changed.
// Reached through `LibraryModel::records()`; main thread only.
class LibraryRecords : public LibraryPart {
 public:
  LibraryRecords(LibraryModel& model, LibraryPartHost& host);

  // ---- the list (LibraryRecordsList.cpp)
  std::vector<RecordRow> listedRecords() const;
  // How many records the list filter leaves, before any search narrows them.
  std::size_t listedCount() const;
  // The rows of the listed records, the merging row among them; valid until the next read.
  const std::vector<LibraryRow>& rows();
  // Moves on whenever a read of `rows` gives rows that differ from the read before it: a view
  // holding the rows of one generation has nothing to compare while it stays.
  std::uint64_t rowsGeneration() const;
  // Moves on whenever a read of `rows` makes a record's row again or changes one, listed or set
  // aside: two reads at the same count give each record they both list the same row, however the
  // search or the filter changed which records are listed. A view keeping rows it took out can
  // take them back without comparing them.
  std::uint64_t rowsEdited() const;
  // `DayGroup::group` of the rows, kept: a changed row takes its old place while its day stays.
  const std::vector<DayGroup>& dayGroups();
  bool isEmpty() const;
  bool offersStartRecording() const;
  // The store row with that id, the filter not applied, unless it is being recorded.
  std::optional<RecordRow> listedRecord(const base::UUID& id) const;
  void setShowsDayHeadings(bool on);

  // ---- searching the list (LibraryRecordsSearch.cpp)
  // The records the search text finds: every word of it in the title or the people's names
  // (anywhere in a word, letter case and accents aside), or all of them in one line said in the
  // record (whole words, the store's full-text index). None while the text is blank: no search.
  // Worked out once per text and store snapshot. The lines are asked of the store without
  // waiting: until their answer comes, the records found before stay (every record, after a blank
  // text), and when it comes the model tells its observers. An answer to words or a snapshot that
  // a later ask has replaced is never shown.
  using FoundRecords = std::unordered_set<base::UUID, base::UUIDHash>;
  const std::optional<FoundRecords>& searchFound();
  // The text as it was typed when the records `searchFound` gives were asked for: while a newer
  // text's answer is awaited, the text of those shown.
  const std::string& searchFoundText() const;
  // Moves on with every answer of the store taken for the search: a view that read the rows for
  // the text as it is reads them again when its answer comes.
  std::uint64_t searchAnswers() const { return searchAnswers_; }
  // Folds every record's words for the search once, ahead of the first key typed, which
  // otherwise waits for it; later snapshots fold only what changed.
  void prepareSearch();
  static bool isRecordingNow(const RecordRow& row, const std::optional<base::UUID>& recordingID) {
    return recordingID && *recordingID == row.id;
  }

  // ---- record states (LibraryRecordsStates.cpp)
  LibraryRowState state(const RecordRow& row) const;
  // Its recording files came from another computer of the account (their rows say downloaded).
  bool recordedElsewhere(const base::UUID& recordID) const;
  // The failure another computer noted in the record's details, for a record without its
  // recording here; read once per stamp of the record's row.
  std::optional<LibraryRowState::FailedThere> failedElsewhere(const RecordRow& row) const;
  // For a failed record, the seconds of its recording its transcript lacks; read once per
  // transcript stamp.
  double missingSeconds(const RecordRow& row);

  // ---- deleting records (LibraryRecordsDeletion.cpp)
  // The records of the set that may be deleted now: listed, not being recorded, and not in a
  // folder that cannot be reached (it would come back with its folder).
  std::set<base::UUID> deletable(const std::set<base::UUID>& ids) const;
  // Whether a deletion here goes to the person's other computers too (record sync is on).
  bool deletionsSync() const;
  // Moves the deletable records' folders to the Trash, in list order, and stops at the first
  // that fails.
  void deleteRecords(const std::set<base::UUID>& ids);
  void deleteRecord(const base::UUID& id) { deleteRecords({id}); }

  // ---- fields
  base::Observed<std::optional<LibraryListFilter>> listFilter;
  // What the person typed to search the records list; blank: every listed record shows.
  base::Observed<std::string> searchText;
  base::Observed<bool> showsDayHeadings;
  struct MissingRead {
    marlowgate::Timestamp written;  // the transcript stamp the seconds were read at
    double seconds = 0;
  };
  std::map<base::UUID, MissingRead> missingRead;
  struct FailureRead {
    marlowgate::Timestamp rowUpdatedAt;
    std::optional<LibraryRowState::FailedThere> failed;
  };
  mutable std::map<base::UUID, FailureRead> failureRead;

 private:
  struct SearchKept {
    std::vector<std::string> words;  // folded
    std::string text;                // as typed
    std::int64_t version = 0;
    std::optional<FoundRecords> found;
  };
  struct SearchAsked {
    std::vector<std::string> words;  // folded
    std::int64_t version = 0;
    bool operator==(const SearchAsked&) const = default;
  };
  std::uint64_t searchAnswers_ = 0;
  void askSearch(SearchAsked asked);
  void searchAnswered(const SearchAsked& asked, const std::string& text, const std::vector<base::UUID>& saying);

  std::vector<const RecordRow*> listedRecordsIn(const RecordStoreSnapshot& snapshot) const;
  void refreshRowStates(LibraryRowsKept& kept);
  bool trash(const base::UUID& id);

  LibraryRowsKept rowsKept_;
  LibrarySearch search_;
  std::optional<SearchKept> searchKept_;    // the records shown as found
  std::optional<SearchAsked> searchAsked_;  // the store's answer awaited, when one is
};

}  // namespace tallowmere
