#include "core/Library/LibrarySearch.hpp"

#include <algorithm>
#include <map>

#include "core/Meeting/MeetingText.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"

namespace tallowmere {

std::vector<std::string> LibrarySearch::words(std::string_view text) {
  std::vector<std::string> words;
  for (const auto& term : RecordStoreSearch::terms(text)) words.push_back(MeetingText::folded(term));
  return words;
}

void LibrarySearch::index(const RecordStoreSnapshot& snapshot, std::int64_t version) {
  if (version_ == version) return;
  std::map<base::UUID, const std::string*> names;
  for (const auto& person : snapshot.people) names.emplace(person.id, &person.name);
  std::map<base::UUID, std::string> text;
  for (const auto& record : snapshot.records) text[record.id] = record.title;
  // A line break between names keeps a word from running from one name into the next.
  for (const auto& link : snapshot.links)
    if (auto name = names.find(link.personID); name != names.end())
      if (auto record = text.find(link.recordID); record != text.end()) record->second += "\n" + *name->second;
  records_.clear();
  records_.reserve(text.size());
  for (auto& [id, words] : text) records_.emplace_back(id, MeetingText::folded(words));
  version_ = version;
}

std::set<base::UUID> LibrarySearch::find(const std::vector<std::string>& words) const {
  std::set<base::UUID> found;
  if (words.empty()) return found;
  for (const auto& [id, text] : records_)
    if (std::all_of(words.begin(), words.end(), [&](const std::string& word) { return text.find(word) != std::string::npos; }))
      found.insert(id);
  return found;
}

}  // namespace tallowmere
