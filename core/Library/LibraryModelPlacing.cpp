// Placing dropped and pasted images at the second they were taken, and moving one off the time line.
#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/Media/ImageCaptureTime.hpp"
#include "core/Library/Media/RecordTime.hpp"

namespace tallowmere {

// Adds each image at its second in the recording, or without a time when none can be worked out,
// and returns how many were added. Nothing is added if no record is open or its details cannot be
// read.
std::int64_t LibraryModel::placeImages(const std::vector<DroppedImage>& images, ImageAdding how) {
  if (!open()) return 0;
  const auto details = DetailsStore::read(open()->folder);
  if (!details) return 0;
  const auto zone = TimeZone::local();
  const ImageMetadata& metadata = *app_->environment().imageMetadata;
  std::int64_t placed = 0, later = 0;
  for (const auto& image : images) {
    std::optional<double> time;
    if (const auto taken = ImageCaptureTime::read(image.data, image.fileURL, zone, metadata))
      time = RecordTime::recordingTime(*taken, *details);
    if (!addDroppedImage(image.data, time, how)) continue;
    // An image that could not be added counts in neither number. Of three images, one timed, one
    // untimed and one refused, this gives 1 and 1, and the method returns 2.
    ++(time ? placed : later);
  }
  if (placed + later == 0) return 0;
  imagesPlaced.set(ImagesPlaced{placed, later});
  // The number marks this notice, so the delayed clearing leaves a newer one alone.
  const auto shown = ++imagesPlacedShown_;
  std::weak_ptr<LibraryModel> weak = weak_from_this();
  app_->later(placedLingers, [weak, shown] {
    auto model = weak.lock();
    if (model && model->imagesPlacedShown_ == shown) model->imagesPlaced.set(std::nullopt);
  });
  return placed + later;
}

bool LibraryModel::pasteImages(const std::vector<DroppedImage>& images) {
  return placeImages(images, ImageAdding::pasted) > 0;
}

bool LibraryModel::setImageTime(const base::UUID& image, std::optional<double> time, const base::UUID& record) {
  return changeDetails(record, [&](RecordingDetails& details) {
    const auto found =
        std::find_if(details.images.begin(), details.images.end(), [&](const auto& i) { return i.id == image; });
    // An image id that is not in the details changes nothing.
    if (found != details.images.end()) found->time = time ? std::optional(Seconds(*time)) : std::nullopt;
  });
}

void LibraryModel::moveToAddedLater(const base::UUID& id) {
  if (!open()) return;
  const auto found = std::find_if(open()->images.begin(), open()->images.end(), [&](const auto& i) { return i.id == id; });
  // An image without a time is already off the time line, so no undo step is made for it.
  if (found == open()->images.end() || !found->time) return;
  // Time and record are copied before the write, because `found` points into the open record,
  // which may be replaced.
  const double time = found->time->value;
  const base::UUID record = open()->id;
  if (!setImageTime(id, std::nullopt, record)) return;
  registerImageTime(id, time, record);
}

void LibraryModel::registerImageTime(const base::UUID& image, std::optional<double> back, const base::UUID& record) {
  // Undo puts the time back; the step it registers in turn takes it away again, as redo.
  registerUndo(undoActionName(LibraryUndoAction::moveToAddedLater), [image, back, record](LibraryModel& model) {
    if (*model.selection != record) model.select(record);
    // Must be read before `setImageTime` changes it, since it is what the inverse step puts back.
    std::optional<double> present;
    if (model.open() && model.open()->id == record)
      for (const auto& i : model.open()->images)
        if (i.id == image && i.time) present = i.time->value;
    if (model.setImageTime(image, back, record)) model.registerImageTime(image, present, record);
  });
}

}  // namespace tallowmere
