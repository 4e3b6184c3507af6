/*
 * Decides whether a drag may land on a target, publishes the matching hint through `invitation`,
 * and hands finished drops to the library's media, which does the importing and placing. dragOver
 * sets the hint and dragEnded clears it. The drop functions clear it as well before they do any
 * work, so the hint is gone whatever comes of the drop.
 */
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Library/LibraryMedia.hpp"

#include "core/Library/LibraryModel.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Media/AudioImporter.hpp"

namespace tallowmere {

LibraryDrops::LibraryDrops(LibraryModel& library) : invitation(library.changeNotifier(), None{}), library_(library) {}

bool LibraryDrops::accepts(const DragKinds& kinds, const Target& on) const {
  if (std::holds_alternative<List>(on)) return !kinds.audioNames.empty();
  // One audio file among the images is enough to refuse the whole drag, and a record must be open.
  return kinds.images >= 1 && kinds.audioNames.empty() && library_.open().has_value();
}

void LibraryDrops::dragOver(const DragKinds& kinds, const Target& on) {
  if (const auto* turn = std::get_if<Turn>(&on)) {
    invitation.set(accepts(kinds, on) ? Invitation{*turn} : Invitation{None{}});
  } else if (std::holds_alternative<ImagesView>(on)) {
    invitation.set(accepts(kinds, on) ? Invitation{ImagesView{}} : Invitation{None{}});
  } else if (!kinds.audioNames.empty()) {
    invitation.set(ListCount{std::int64_t(kinds.audioNames.size())});
  } else if (kinds.images == 0 && kinds.otherName) {
    // The file is named only when the drag holds no image: one image plus an unknown file over the
    // list gives None.
    invitation.set(Refused{*kinds.otherName});
  } else {
    invitation.set(None{});
  }
}

void LibraryDrops::dragEnded() { invitation.set(None{}); }

std::int64_t LibraryDrops::dropAudio(const std::vector<std::filesystem::path>& files) {
  invitation.set(None{});
  std::vector<std::filesystem::path> accepted;
  for (const auto& file : files)
    if (AudioImporter::accepts(file)) accepted.push_back(file);
  return library_.media().importFiles(accepted);
}

std::int64_t LibraryDrops::dropImages(const std::vector<DroppedImage>& images, const Target& on) {
  invitation.set(None{});
  if (std::holds_alternative<List>(on)) return 0;
  if (std::holds_alternative<ImagesView>(on)) return library_.media().placeImages(images, ImageAdding::dropped);
  // List and ImagesView have returned above, so a Turn is left. All its images get this same time.
  const double time = std::get<Turn>(on).time;
  std::int64_t added = 0;
  for (const auto& image : images)
    if (library_.media().addDroppedImage(image.data, time, ImageAdding::dropped)) ++added;
  return added;
}

bool LibraryDrops::dropImage(base::Bytes bytes, const Target& on) {
  return dropImages({DroppedImage{std::move(bytes), std::nullopt}}, on) == 1;
}

}  // namespace tallowmere
