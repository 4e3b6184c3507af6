#include "app/Sharing/ShareRecipient.hpp"

namespace tallowmere::app {

ShareRecipient::ShareRecipient(std::vector<ShareCandidate> people) : people_(std::move(people)) {
  folded_.reserve(people_.size());
  for (const auto& person : people_) folded_.push_back(QString::fromStdString(person.name).toCaseFolded());
}

std::vector<int> ShareRecipient::matches(const QString& typed, bool chosen) const {
  std::vector<int> found;
  if (chosen) return found;
  const QString needle = typed.trimmed().toCaseFolded();
  found.reserve(people_.size());
  for (int place = 0; place < static_cast<int>(folded_.size()); ++place)
    if (needle.isEmpty() || folded_[place].contains(needle)) found.push_back(place);
  return found;
}

std::optional<std::string> ShareRecipient::name(const std::optional<ShareCandidate>& chosen, const QString& typed) {
  if (chosen) return chosen->name;
  const QString trimmed = typed.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

}  // namespace tallowmere::app
