// Selecting several images of the open record and removing them together.
#include <algorithm>

#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere {

namespace {

// The index counts in the order of `open.images`, which is also the order `extendImages` walks. An
// id that is not in this record gives nullopt, and the callers then treat it as stale.
std::optional<std::size_t> positionOf(const OpenRecord& open, const base::UUID& id) {
  const auto found = std::find_if(open.images.begin(), open.images.end(), [&](const auto& i) { return i.id == id; });
  if (found == open.images.end()) return std::nullopt;
  return std::size_t(found - open.images.begin());
}

}  // namespace

void LibraryMedia::toggleImage(const base::UUID& id) {
  if (!model_.open() || !positionOf(*model_.open(), id)) return;
  auto selected = *selectedImages;
  if (!selected.contains(id)) {
    selected.insert(id);
    selectedImages.set(std::move(selected));
    selectedImage.set(id);
    return;
  }
  selected.erase(id);
  const bool wasFocus = *selectedImage == id;
  // When the focused image leaves the selection, the focus passes to the lowest remaining id in
  // the set's order, which is not the display order, or to nothing once the selection is empty.
  const std::optional<base::UUID> next = selected.empty() ? std::nullopt : std::optional(*selected.begin());
  selectedImages.set(std::move(selected));
  if (wasFocus) selectedImage.set(next);
}

void LibraryMedia::extendImages(const base::UUID& to) {
  if (!model_.open()) return;
  const auto i = positionOf(*model_.open(), to);
  if (!i) return;
  const auto j = *selectedImage ? positionOf(*model_.open(), **selectedImage) : std::nullopt;
  // Without a focused image in this record there is no anchor to extend from, so this becomes a
  // plain click that selects `to` alone and may move the player.
  if (!j) {
    clickImage(to);
    return;
  }
  auto selected = *selectedImages;
  // Both ends are included and either direction works: with the focus at index 4 and the target at
  // 1, images 1 to 4 are added. Images selected outside the range stay, and the focus does not
  // move.
  for (std::size_t k = std::min(*i, *j); k <= std::max(*i, *j); ++k) selected.insert(model_.open()->images[k].id);
  selectedImages.set(std::move(selected));
}

void LibraryMedia::selectAllImages() {
  if (!model_.open() || model_.open()->images.empty()) return;
  std::set<base::UUID> all;
  for (const auto& image : model_.open()->images) all.insert(image.id);
  selectedImages.set(std::move(all));
  if (!*selectedImage) selectedImage.set(model_.open()->images.front().id);
}

std::vector<RecordingDetails::Image> LibraryMedia::chosenImages() const {
  std::vector<RecordingDetails::Image> chosen;
  if (!model_.open()) return chosen;
  // Walking the record's list instead of the set gives display order and drops selected ids the
  // record no longer holds.
  for (const auto& image : model_.open()->images)
    if (selectedImages->contains(image.id)) chosen.push_back(image);
  return chosen;
}

bool LibraryMedia::removeImages(const std::set<base::UUID>& ids) {
  if (!model_.open()) return false;
  std::vector<RecordingDetails::Image> chosen;
  for (const auto& image : model_.open()->images)
    if (ids.contains(image.id)) chosen.push_back(image);
  if (chosen.empty()) return false;
  return removeImageEntries(chosen);
}

}  // namespace tallowmere
