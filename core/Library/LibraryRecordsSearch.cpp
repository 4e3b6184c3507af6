// Searching the records list as the person types.
#include "core/Library/LibraryRecords.hpp"

#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere {

const std::optional<LibraryRecords::FoundRecords>& LibraryRecords::searchFound() {
  const std::int64_t version = model_.app().storeSnapshotVersion();
  // The same words find the same records: a space typed after a word searches nothing again.
  auto words = LibrarySearch::words(*searchText);
  if (searchKept_ && searchKept_->words == words && searchKept_->version == version) return searchKept_->found;
  SearchKept kept{words, version, std::nullopt};
  if (!words.empty()) {
    search_.index(model_.app().storeSnapshot(), version);
    // A set the list looks up once per record: hashed, as a tree of ten thousand ids is slow to walk.
    auto byTitle = search_.find(words);
    auto saying = model_.app().searchTranscripts(*searchText);
    kept.found.emplace(byTitle.begin(), byTitle.end(), byTitle.size() + saying.size());
    kept.found->insert(saying.begin(), saying.end());
  }
  searchKept_ = std::move(kept);
  return searchKept_->found;
}

void LibraryRecords::prepareSearch() {
  if (!search_.isIndexed()) search_.index(model_.app().storeSnapshot(), model_.app().storeSnapshotVersion());
}

}  // namespace tallowmere
