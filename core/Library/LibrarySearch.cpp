#include "core/Library/LibrarySearch.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Library/LinksByRecord.hpp"
#include "core/Meeting/MeetingText.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"

namespace tallowmere {

namespace {

// Folds as `MeetingText::folded` does. Plain ASCII, as most titles and names are, has no accents
// and folds by its letters alone, without ICU's conversions (most of a first search's time).
std::string foldedWords(std::string_view text) {
  if (!std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return MeetingText::folded(text);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

template <typename Row>
std::vector<const Row*> pointersTo(const std::vector<Row>& rows) {
  std::vector<const Row*> pointers;
  pointers.reserve(rows.size());
  for (const Row& row : rows) pointers.push_back(&row);
  return pointers;
}

}  // namespace

std::vector<std::string> LibrarySearch::words(std::string_view text) {
  std::vector<std::string> words;
  for (const auto& term : RecordStoreSearch::terms(text)) words.push_back(foldedWords(term));
  return words;
}

// Each snapshot is a whole copy of the store's rows, most of them unchanged: every record's text is
// made again into one buffer and compared with the text kept for it, and only a record whose text
// differs is given a string and folded. The people and links are looked up through sorted
// pointers, not copied into a tree: every record's text given a string afresh at each snapshot of
// a first launch's listing was the largest part of the window's refresh for it.
void LibrarySearch::index(const RecordStoreSnapshot& snapshot, std::int64_t version) {
  if (version_ == version) return;
  // Of two people or records with one id the first counts (a snapshot's ids are the store's keys).
  std::vector<const PersonRow*> people = pointersTo(snapshot.people);
  std::ranges::stable_sort(people, {}, &PersonRow::id);
  const std::vector<LinkedIDs> links = linksByRecord(snapshot.links);  // each record's as stored
  // Sorted by their ids copied out beside their places, not through pointers to the rows: ten
  // thousand rows looked up again at every step of the sort miss the cache at most of them.
  std::vector<std::pair<base::UUID, std::size_t>> byID;
  byID.reserve(snapshot.records.size());
  for (std::size_t at = 0; at < snapshot.records.size(); ++at) byID.emplace_back(snapshot.records[at].id, at);
  std::ranges::stable_sort(byID, {}, &std::pair<base::UUID, std::size_t>::first);
  std::vector<const RecordRow*> records;
  records.reserve(byID.size());
  for (std::size_t at = 0; at < byID.size(); ++at)
    if (at == 0 || byID[at].first != byID[at - 1].first) records.push_back(&snapshot.records[byID[at].second]);

  std::vector<Words> made;
  made.reserve(records.size());
  std::vector<std::size_t> fresh;  // the records whose text differs from the one kept
  std::string text;
  auto link = links.begin();
  auto kept = records_.begin();  // both in id order
  for (const RecordRow* record : records) {
    // A line break between names keeps a word from running from one name into the next.
    text.assign(record->title);
    while (link != links.end() && link->record < record->id) ++link;
    for (; link != links.end() && link->record == record->id; ++link) {
      auto person = std::ranges::lower_bound(people, link->person, {}, &PersonRow::id);
      if (person == people.end() || (*person)->id != link->person) continue;
      text += '\n';
      text += (*person)->name;
    }
    while (kept != records_.end() && kept->id < record->id) ++kept;
    if (kept != records_.end() && kept->id == record->id && kept->text == text) {
      made.push_back(std::move(*kept));
    } else {
      fresh.push_back(made.size());
      made.push_back({record->id, text, {}});
    }
  }
  // Folded after, one after another: a key's search walks every folded text, faster through
  // memory taken in order than through texts each lying beside its unfolded copy.
  for (std::size_t at : fresh) made[at].folded = foldedWords(made[at].text);
  records_ = std::move(made);
  version_ = version;
}

std::vector<base::UUID> LibrarySearch::find(const std::vector<std::string>& words) const {
  std::vector<base::UUID> found;
  if (words.empty()) return found;
  for (const auto& record : records_)
    if (std::ranges::all_of(words,
                            [&](const std::string& word) { return record.folded.find(word) != std::string::npos; }))
      found.push_back(record.id);
  return found;
}

}  // namespace tallowmere
