// Searching the records list as the person types.
#include "core/Library/LibraryRecords.hpp"

#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere {

const std::optional<std::set<base::UUID>>& LibraryRecords::searchFound() {
  const std::int64_t version = model_.app().storeSnapshotVersion();
  // The same words find the same records: a space typed after a word searches nothing again.
  auto words = LibrarySearch::words(*searchText);
  if (searchKept_ && searchKept_->words == words && searchKept_->version == version) return searchKept_->found;
  SearchKept kept{words, version, std::nullopt};
  if (!words.empty()) {
    search_.index(model_.app().storeSnapshot(), version);
    kept.found = search_.find(words);
    for (const auto& id : model_.app().searchTranscripts(*searchText)) kept.found->insert(id);
  }
  searchKept_ = std::move(kept);
  return searchKept_->found;
}

void LibraryRecords::prepareSearch() {
  if (!search_.isIndexed()) search_.index(model_.app().storeSnapshot(), model_.app().storeSnapshotVersion());
}

}  // namespace tallowmere
