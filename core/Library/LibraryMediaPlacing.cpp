// Placing dropped and pasted images at the second they were taken, and moving one off the time line.
#include <algorithm>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/Media/ImageCaptureTime.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/RecordTime.hpp"

namespace tallowmere {

namespace {

// Blocks on the images' metadata and files: the background placing calls it on its own queue.
std::vector<std::optional<base::Clock::WallTime>> placingCaptureTimesOf(const std::vector<DroppedImage>& images,
                                                                        const ImageMetadata& metadata) {
  // One zone serves the whole batch. The result has exactly one entry per image at the same index,
  // empty when no capture time was found, and `placeTaken` pairs the two lists by that index.
  const auto zone = TimeZone::local();
  std::vector<std::optional<base::Clock::WallTime>> taken;
  taken.reserve(images.size());
  for (const auto& image : images) taken.push_back(ImageCaptureTime::read(image.data, image.fileURL, zone, metadata));
  return taken;
}

}  // namespace

std::int64_t LibraryMedia::placeImages(const std::vector<DroppedImage>& images, ImageAdding how) {
  if (!model_.open()) return 0;
  return placeTaken(images, placingCaptureTimesOf(images, *model_.app().environment().media.imageMetadata), how);
}

void LibraryMedia::placeImagesInBackground(std::vector<DroppedImage> images, ImageAdding how,
                                           std::function<void(std::int64_t)> done) {
  // With no record open, `done` runs at once, before this function returns, and gets 0.
  if (!model_.open()) {
    if (done) done(0);
    return;
  }
  const base::UUID record = model_.open()->id;
  if (!imageDateReader_) imageDateReader_ = std::make_shared<base::SerialQueue>("app.tallowmere.library-image-dates");
  std::shared_ptr<ImageMetadata> metadata = model_.app().environment().media.imageMetadata;
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  base::MainQueue* main = &model_.app().mainQueue();
  // The task works on its own copies and a weak pointer, so nothing on the reader queue touches
  // the model. The model is locked only back on the main queue; if it is gone by then, `done` is
  // not called.
  imageDateReader_->async([metadata, images = std::move(images), how, record, weak, main, done = std::move(done)] {
    auto taken = placingCaptureTimesOf(images, *metadata);
    main->post([weak, record, how, images, taken = std::move(taken), done] {
      auto model = weak.lock();
      if (!model) return;
      // Only the id is compared, so a record that was closed and opened again in the meantime
      // still gets its images. For another record `done` still runs, with 0.
      const bool sameRecord = model->open() && model->open()->id == record;
      const std::int64_t added = sameRecord ? model->media().placeTaken(images, taken, how) : 0;
      if (done) done(added);
    });
  });
}

std::int64_t LibraryMedia::placeTaken(const std::vector<DroppedImage>& images,
                                      const std::vector<std::optional<base::Clock::WallTime>>& taken, ImageAdding how) {
  if (!model_.open()) return 0;
  // The details are read once and turn each capture time of the batch into a second of the
  // recording. If they cannot be read, no image is added at all.
  const auto details = DetailsStore::read(model_.open()->folder);
  if (!details) return 0;
  std::int64_t placed = 0, later = 0;
  for (std::size_t i = 0; i < images.size() && i < taken.size(); ++i) {
    // The time stays empty when the image has no capture time or when `recordingTime` finds no
    // second for it, and the image then counts as added later. An image that fails to store counts
    // in neither number: of four images, one undated and one failing, `placed` is 2, `later` is 1
    // and the result is 3.
    std::optional<double> time;
    if (taken[i]) time = RecordTime::recordingTime(*taken[i], *details);
    if (!addDroppedImage(images[i].data, time, how)) continue;
    ++(time ? placed : later);
  }
  if (placed + later == 0) return 0;
  imagesPlaced.set(ImagesPlaced{placed, later});
  // The number ties the timer to this outcome. If a second placing follows after 5 seconds, the
  // first timer fires at 8, finds a newer number and leaves the line alone; the second clears it
  // at 13.
  const auto shown = ++imagesPlacedShown_;
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  model_.app().later(placedLingers, [weak, shown] {
    auto model = weak.lock();
    if (model && model->media().imagesPlacedShown_ == shown) model->media().imagesPlaced.set(std::nullopt);
  });
  return placed + later;
}

// The metadata is read on the calling thread, and one image added is enough for true.
bool LibraryMedia::pasteImages(const std::vector<DroppedImage>& images) {
  return placeImages(images, ImageAdding::pasted) > 0;
}

bool LibraryMedia::setImageTime(const base::UUID& image, std::optional<double> time, const base::UUID& record) {
  return model_.openRecord().changeDetails(record, [&](RecordingDetails& details) {
    // If the image is no longer in the details nothing in them changes, and the result still
    // reports only whether `changeDetails` succeeded. An empty time is what makes an image count
    // as added later.
    const auto found =
        std::find_if(details.images.begin(), details.images.end(), [&](const auto& i) { return i.id == image; });
    if (found != details.images.end()) found->time = time ? std::optional(Seconds(*time)) : std::nullopt;
  });
}

void LibraryMedia::moveToAddedLater(const base::UUID& id) {
  if (!model_.open()) return;
  const auto found = std::find_if(model_.open()->images.begin(), model_.open()->images.end(),
                                  [&](const auto& i) { return i.id == id; });
  // An image already off the time line gets no write and no undo step.
  if (found == model_.open()->images.end() || !found->time) return;
  // Copied first, because the write below may replace the list `found` points into.
  const double time = found->time->value;
  const base::UUID record = model_.open()->id;
  if (!setImageTime(id, std::nullopt, record)) return;
  registerImageTime(id, time, record);
}

void LibraryMedia::registerImageTime(const base::UUID& image, std::optional<double> back, const base::UUID& record) {
  // Undo puts the time back; the step it registers in turn takes it away again, as redo.
  model_.registerUndo(model_.undoActionName(LibraryUndoAction::moveToAddedLater),
                      [image, back, record](LibraryModel& model) {
                        // The step may run while another record is open, so its own record is
                        // selected before the current time is looked up.
                        if (*model.openRecord().selection != record) model.openRecord().select(record);
                        // The present time is taken before the write because the reverse step
                        // needs it. For an image at second 42, undo finds no time, writes 42 and
                        // registers a step back to none; redo finds 42, clears it and registers a
                        // step back to 42.
                        std::optional<double> present;
                        if (model.open() && model.open()->id == record)
                          for (const auto& i : model.open()->images)
                            if (i.id == image && i.time) present = i.time->value;
                        // Only a successful write registers the reverse step.
                        if (model.media().setImageTime(image, back, record))
                          model.media().registerImageTime(image, present, record);
                      },
                      {record});
}

}  // namespace tallowmere
