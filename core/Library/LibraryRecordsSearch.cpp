// Searching the records list as the person types.
#include "core/Library/LibraryRecords.hpp"

#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere {

const std::optional<std::set<base::UUID>>& LibraryRecords::searchFound() {
  const std::int64_t version = model_.app().storeSnapshotVersion();
  if (searchKept_ && searchKept_->text == *searchText && searchKept_->version == version) return searchKept_->found;
  SearchKept kept{*searchText, version, std::nullopt};
  if (const auto words = LibrarySearch::words(*searchText); !words.empty()) {
    search_.index(model_.app().storeSnapshot(), version);
    kept.found = search_.find(words);
    for (const auto& hit : model_.app().searchTranscripts(*searchText)) kept.found->insert(hit.recordID);
  }
  searchKept_ = std::move(kept);
  return searchKept_->found;
}

}  // namespace tallowmere
