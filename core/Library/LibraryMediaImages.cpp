// Images of the open record: adding one, clicking, opening, removing, the images tab.
#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/Settings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The pointer leads into the open record's own list and holds only until that list changes, so
// take copies of what is needed before changing the record.
const RecordingDetails::Image* imageIn(const std::optional<OpenRecord>& open, const base::UUID& id) {
  if (!open) return nullptr;
  const auto found = std::find_if(open->images.begin(), open->images.end(), [&](const auto& i) { return i.id == id; });
  return found == open->images.end() ? nullptr : &*found;
}

}  // namespace

// All six observed fields are built on the model's change notifier rather than on one of their
// own.
LibraryMedia::LibraryMedia(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      selectedImage{model.changeNotifier()},
      selectedImages{model.changeNotifier()},
      imagesPlaced{model.changeNotifier()},
      stillRefused{model.changeNotifier(), false},
      screenshotNotKept{model.changeNotifier(), false},
      screenshot{model.changeNotifier()} {}

// The error is logged and recorded in either case; `shown` decides only whether the model also
// shows the message.
void LibraryMedia::imagesWriteFailed(bool shown) {
  model_.app().environment().log->error(LogCategories::storage, ErrorCode::imagesWriteFailed);
  model_.app().environment().record(LibraryUsageEvents::errorShown(ErrorCode::imagesWriteFailed));
  if (shown) model_.show(LibraryMessage{LibraryMessage::WriteFailed{}});
}

// Returns nothing when the open record already has its folder held and is the one asked for.
// Otherwise the new hold belongs to the caller, who has to release it on every way out.
std::optional<RecordingStore::FolderAccessHold> LibraryMedia::holdUnlessOpen(const base::UUID& record,
                                                                             const Path& folder) {
  if (model_.openRecord().hold && *model_.openRecord().selection == record) return std::nullopt;
  return model_.app().holdAccess(folder);
}

bool LibraryMedia::addDroppedImage(base::ByteView bytes, std::optional<double> at, ImageAdding how) {
  if (!model_.open()) return false;
  // Id and folder are copied up front, so the file, the entry and the clean-up all go to the same
  // record.
  const base::UUID record = model_.open()->id;
  const Path folder = model_.open()->folder;
  auto ownHold = holdUnlessOpen(record, folder);
  const auto release = [&] {
    if (ownHold && ownHold->release) ownHold->release();
  };
  RecordImages::Addition addition;
  addition.kind = RecordingDetails::Image::Kind::dropped;
  addition.time = at;
  addition.createdAt = host_.now();
  // The file is stored before its entry is written, so the details never name an image that was
  // not stored. If the entry then fails, the file is taken out again, and the hold is released
  // only after that.
  const auto added = RecordImages::add(bytes, addition, folder, base::UUID::random());
  if (!added) {
    release();
    // The person dropped the image and sees it did not arrive.
    imagesWriteFailed(true);
    return false;
  }
  const bool entered =
      model_.openRecord().changeDetails(record, [&](RecordingDetails& details) { details.images.push_back(*added); });
  if (!entered) (void)RecordImages::remove(*added, folder);  // changeDetails has told of its failure
  release();
  if (!entered) return false;
  model_.app().environment().log->info(LogCategories::storage, "images.kept",
                                       {{"kind", marlowgate::LogValue::token("dropped")}});
  model_.app().environment().record(MediaUsageEvents::imageAdded(how, RecordingDetails::Image::Kind::dropped));
  return true;
}

void LibraryMedia::clickImage(const base::UUID& id) {
  const auto* image = imageIn(model_.open(), id);
  if (!image) return;
  // Copied before the selection changes, so nothing below depends on `image` still pointing into
  // the list.
  const auto time = image->time;
  selectedImage.set(id);
  selectedImages.set({id});
  // An image added later has no second on the time line: it is selected, but the player stays
  // where it is.
  if (!time) return;
  model_.lines().following.set(true);
  model_.app().player().seek(time->value);
}

std::optional<LibraryMedia::Path> LibraryMedia::imageURL(const base::UUID& id) const {
  const auto* image = imageIn(model_.open(), id);
  // This relies on the record's list of missing images and does not look at the disk itself.
  if (!image || model_.open()->missingImages.contains(id)) return std::nullopt;
  return RecordImages::fileOf(*image, model_.open()->folder);
}

void LibraryMedia::imageOpened(const base::UUID& id) {
  if (const auto* image = imageIn(model_.open(), id))
    model_.app().environment().record(MediaUsageEvents::opened(image->kind));
}

// The braces copy the image into a new vector, so erasing the entry cannot pull it away while its
// file is still to be deleted.
void LibraryMedia::removeImage(const base::UUID& id) {
  if (const auto* image = imageIn(model_.open(), id)) removeImageEntries({*image});
}

// A record must be open, as it is read here without a check; `removeImage` and `removeImages` make
// sure of that. The missing images are copied before the entries change because they are consulted
// again when the files are deleted.
bool LibraryMedia::removeImageEntries(const std::vector<RecordingDetails::Image>& chosen) {
  const base::UUID record = model_.open()->id;
  const Path folder = model_.open()->folder;
  const std::set<base::UUID> missing = model_.open()->missingImages;
  std::set<base::UUID> ids;
  for (const auto& image : chosen) ids.insert(image.id);
  // The entries go first: a file that then cannot be deleted is left without an entry, never an
  // entry whose file is gone.
  const bool entered = model_.openRecord().changeDetails(record, [&](RecordingDetails& details) {
    std::erase_if(details.images, [&](const auto& image) { return ids.contains(image.id); });
  });
  if (!entered) return false;
  auto selected = *selectedImages;
  for (const auto& id : ids) selected.erase(id);
  selectedImages.set(std::move(selected));
  // The focus is cleared here instead of passing to another selected image as in `toggleImage`.
  if (*selectedImage && ids.contains(**selectedImage)) selectedImage.set(std::nullopt);

  auto ownHold = holdUnlessOpen(record, folder);
  // A file known to be missing is neither deleted nor counted, and one failure does not stop the
  // rest. With three images chosen, one missing and one that cannot be deleted, `failures` is 1
  // and the result is false, although all three entries are gone.
  int failures = 0;
  for (const auto& image : chosen)
    if (!missing.contains(image.id) && !RecordImages::remove(image, folder)) ++failures;
  if (ownHold && ownHold->release) ownHold->release();
  // Every chosen image is logged and recorded as removed, also one whose file could not be
  // deleted, because its entry is gone by now.
  for (const auto& image : chosen) {
    model_.app().environment().log->info(
        LogCategories::storage, "images.removed",
        {{"kind", marlowgate::LogValue::token(MediaUsageEvents::kindToken(image.kind))}});
    model_.app().environment().record(MediaUsageEvents::removed(image.kind));
  }
  if (failures == 0) return true;
  imagesWriteFailed(true);
  return false;
}

void LibraryMedia::showImages() {
  // The shown state is stored only when the pane was closed, while the chosen view is stored on
  // each call.
  if (!*model_.factsPaneShown) {
    model_.factsPaneShown.set(true);
    host_.settings().library().setFactsPaneShown(true);
  }
  model_.factsPaneView.set(FactsPaneView::images);
  host_.settings().library().setFactsPaneView(FactsPaneView::images);
}

// The list is taken by value because it is filtered and sorted in place. The sort is stable, so
// images created in the same millisecond keep their incoming order. Creation times 10, 40, 20 and
// 30 come back as 40, 30 and 20.
std::vector<RecordingDetails::Image> LibraryMedia::stacked(std::vector<RecordingDetails::Image> images) {
  std::erase_if(images, [](const auto& image) { return image.kind == RecordingDetails::Image::Kind::attendees; });
  std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
    return a.createdAt.millisecondsSince1970 > b.createdAt.millisecondsSince1970;
  });
  if (images.size() > 3) images.resize(3);
  return images;
}

}  // namespace tallowmere
