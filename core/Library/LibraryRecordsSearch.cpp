// Searching the records list as the person types.
#include <memory>

#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"

namespace tallowmere {

const std::optional<LibraryRecords::FoundRecords>& LibraryRecords::searchFound() {
  static const std::optional<FoundRecords> noSearch;
  const std::int64_t version = model_.app().storeSnapshotVersion();
  // The same words find the same records: a space typed after a word searches nothing again.
  auto words = LibrarySearch::words(*searchText);
  if (searchKept_ && searchKept_->words == words && (words.empty() || searchKept_->version == version)) {
    searchAsked_.reset();  // back to what is shown: an answer still to come for other words is not
    return searchKept_->found;
  }
  if (words.empty()) {
    searchAsked_.reset();
    searchKept_ = SearchKept{words, *searchText, version, std::nullopt};
    return searchKept_->found;
  }
  SearchAsked asked{std::move(words), version};
  if (searchAsked_ != asked) askSearch(std::move(asked));
  return searchKept_ ? searchKept_->found : noSearch;
}

void LibraryRecords::askSearch(SearchAsked asked) {
  searchAsked_ = asked;
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  model_.app().searchTranscripts(*searchText, [weak, asked, text = *searchText](const std::vector<base::UUID>& saying) {
    if (auto model = weak.lock()) model->records().searchAnswered(asked, text, saying);
  });
}

void LibraryRecords::searchAnswered(const SearchAsked& asked, const std::string& text,
                                    const std::vector<base::UUID>& saying) {
  if (searchAsked_ != asked) return;  // a later ask replaced it, or the words went back to those shown
  searchAsked_.reset();
  SearchKept kept{asked.words, text, asked.version, std::nullopt};
  search_.index(model_.app().storeSnapshot(), model_.app().storeSnapshotVersion());
  // A set the list looks up once per record: hashed, as a tree of ten thousand ids is slow to walk.
  auto byTitle = search_.find(asked.words);
  kept.found.emplace(byTitle.begin(), byTitle.end(), byTitle.size() + saying.size());
  kept.found->insert(saying.begin(), saying.end());
  searchKept_ = std::move(kept);
  ++searchAnswers_;
  model_.changeNotifier().notifyChanged();
}

const std::string& LibraryRecords::searchFoundText() const {
  static const std::string none;
  return searchKept_ ? searchKept_->text : none;
}

void LibraryRecords::prepareSearch() {
  if (!search_.isIndexed()) search_.index(model_.app().storeSnapshot(), model_.app().storeSnapshotVersion());
}

}  // namespace tallowmere
