#include "core/Library/LibrarySearch.hpp"

#include <algorithm>
#include <map>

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

}  // namespace

std::vector<std::string> LibrarySearch::words(std::string_view text) {
  std::vector<std::string> words;
  for (const auto& term : RecordStoreSearch::terms(text)) words.push_back(foldedWords(term));
  return words;
}

void LibrarySearch::index(const RecordStoreSnapshot& snapshot, std::int64_t version) {
  if (version_ == version) return;
  std::map<base::UUID, const std::string*> names;
  for (const auto& person : snapshot.people) names.emplace(person.id, &person.name);
  std::vector<Words> made;
  made.reserve(snapshot.records.size());
  for (const auto& record : snapshot.records) made.push_back({record.id, record.title, {}});
  std::ranges::sort(made, {}, &Words::id);
  // A snapshot's ids are unique (the store's key); should two rows share one, one is searched.
  made.erase(std::unique(made.begin(), made.end(), [](const Words& a, const Words& b) { return a.id == b.id; }),
             made.end());
  // A line break between names keeps a word from running from one name into the next.
  for (const auto& link : snapshot.links) {
    auto name = names.find(link.personID);
    auto record = std::ranges::lower_bound(made, link.recordID, {}, &Words::id);
    if (name != names.end() && record != made.end() && record->id == link.recordID)
      record->text += "\n" + *name->second;
  }
  // Both lists are in id order: a record whose words are unchanged keeps its folded text.
  auto kept = records_.begin();
  for (auto& words : made) {
    while (kept != records_.end() && kept->id < words.id) ++kept;
    if (kept != records_.end() && kept->id == words.id && kept->text == words.text)
      words.folded = std::move(kept->folded);
    else
      words.folded = foldedWords(words.text);
  }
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
