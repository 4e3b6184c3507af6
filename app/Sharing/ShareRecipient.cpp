#include "app/Sharing/ShareRecipient.hpp"

namespace tallowmere::app {
namespace {

// As many searches as letters in a long address; the oldest goes first.
constexpr std::size_t shareRecipientSearchesKept = 64;

}  // namespace

ShareRecipient::ShareRecipient(std::vector<ShareCandidate> people) : people_(std::move(people)) {
  folded_.reserve(people_.size());
  for (const auto& person : people_) folded_.push_back(QString::fromStdString(person.name).toCaseFolded());
}

std::vector<int> ShareRecipient::matches(const QString& typed, bool chosen) const {
  if (chosen) return {};
  const QString needle = typed.trimmed().toCaseFolded();
  if (needle.isEmpty()) {
    std::vector<int> everyone(people_.size());
    for (int place = 0; place < static_cast<int>(everyone.size()); ++place) everyone[place] = place;
    return everyone;
  }
  // Drop the searches whose letters the new ones do not hold; what is left narrows to the new.
  while (!searches_.empty() && !needle.contains(searches_.back().needle)) searches_.pop_back();
  if (!searches_.empty() && searches_.back().needle == needle) return searches_.back().found;
  std::vector<int> found;
  const auto keep = [&](int place) {
    if (folded_[place].contains(needle)) found.push_back(place);
  };
  if (searches_.empty()) {
    for (int place = 0; place < static_cast<int>(folded_.size()); ++place) keep(place);
  } else {
    for (const int place : searches_.back().found) keep(place);
  }
  if (searches_.size() == shareRecipientSearchesKept) searches_.erase(searches_.begin());
  searches_.push_back({needle, found});
  return found;
}

std::optional<std::string> ShareRecipient::name(const std::optional<ShareCandidate>& chosen, const QString& typed) {
  if (chosen) return chosen->name;
  const QString trimmed = typed.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

}  // namespace tallowmere::app
