// The pictures of the screen kept with the recording: taking one, removing one, and the undo of either.
#include "core/Meeting/MeetingScreenshots.hpp"

#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Meeting/MeetingImages.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingPartHost.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using marlowgate::LogValue;
using Kind = RecordingDetails::Image::Kind;

}  // namespace

MeetingScreenshots::MeetingScreenshots(MeetingModel& model, MeetingPartHost& host) : model_(model), host_(host) {}

std::vector<RecordingDetails::Image> MeetingScreenshots::images() const {
  std::vector<Image> list;
  for (const Image& image : model_.details().images)
    if (image.kind == Kind::screenshot) list.push_back(image);
  return list;
}

std::optional<base::files::Path> MeetingScreenshots::screenshotURL(const Image& image) const {
  return RecordImages::fileOf(image, host_.recording().folder());
}

// The first of two halves: this one starts the capture, `screenshotCaptured` takes the outcome on
// the main queue. The flag set here turns away further requests until one of the outcome paths
// clears it.
void MeetingScreenshots::takeScreenshot(const ScreenshotRequest& request) {
  if (isTakingScreenshot_) return;
  // Read before the capture starts, so the picture carries the moment it was asked for, however
  // long the capture takes.
  const double time = host_.recording().elapsed();
  host_.set(isTakingScreenshot_, true);
  // The job holds the model only weakly: a capture still running does not keep a closed meeting
  // alive, and its outcome is dropped if the model is gone. The engine is held by a shared pointer
  // and lives as long as the job; the queue is a plain pointer and has to outlive it.
  std::weak_ptr<MeetingModel> weak = host_.weakModel();
  base::MainQueue* mainQueue = &host_.mainQueue();
  std::shared_ptr<CaptureEngine> capture = host_.partEnvironment().recording.capture;
  host_.inBackground([weak, mainQueue, capture, request, time] {
    // Without a capture engine the outcome is an ordinary failure, so it takes the same way back
    // and the flag is still cleared.
    auto captured =
        capture ? capture->takeScreenshot(request)
                : std::expected<base::Bytes, ScreenshotFailure>(std::unexpected(ScreenshotFailure::unavailable));
    mainQueue->post([weak, time, captured = std::move(captured)]() mutable {
      if (auto model = weak.lock()) model->screenshots().screenshotCaptured(time, std::move(captured));
    });
  });
}

void MeetingScreenshots::screenshotCaptured(double time, std::expected<base::Bytes, ScreenshotFailure> captured) {
  // A picture that arrives once the recording has ended has no recording to go into: its details
  // are final, so it is neither kept nor counted.
  if (host_.hasEnded() || host_.recording().hasEnded()) {
    host_.set(isTakingScreenshot_, false);
    return;
  }
  if (!captured) return screenshotFailed(time);
  // The confirmation below carries this same ID, which lets its undo name the picture to
  // `removeScreenshot`.
  const base::UUID id = base::UUID::random();
  auto image = RecordImages::add(*captured, {Kind::screenshot, time, host_.now(), std::nullopt, std::nullopt},
                                 host_.recording().folder(), id);
  if (!image) return screenshotFailed(time);
  // The details are edited only after `RecordImages::add` succeeded, so a failed picture leaves no
  // entry behind.
  host_.editDetails([&](RecordingDetails& details) { details.images.push_back(*image); });
  // Counted before the usage event and the confirmation, which both report the total with this
  // picture in it: the first one kept reports 1.
  host_.set(screenshotsKept_, screenshotsKept_ + 1);
  screenshotWasKept_();
  host_.partEnvironment().log->event(LogCategories::storage, LogEvent::imagesKept,
                                     {{"kind", MeetingImages::kindToken(Kind::screenshot)}});
  host_.partEnvironment().record(MeetingUsageEvents::screenshotTaken(screenshotsKept_));
  model_.acted(false);
  host_.show({base::UUID::random(),
              "",
              time,
              MarkSampling::AlreadySampled{},
              screenshotsKept_,
              MeetingConfirmation::ScreenshotKept{id},
              {}});
  // Cleared last, so a request made from within the callback above is still turned away.
  host_.set(isTakingScreenshot_, false);
}

// Shared by a failed capture and a picture that could not be stored. Nothing was added or counted
// by then, so there is nothing to take back, and the confirmation carries no image ID.
void MeetingScreenshots::screenshotFailed(double time) {
  host_.partEnvironment().log->error(LogCategories::capture, ErrorCode::captureScreenshotFailed);
  host_.partEnvironment().record(MeetingUsageEvents::errorShown(ErrorCode::captureScreenshotFailed));
  model_.acted(false);
  host_.show(
      {base::UUID::random(), "", time, MarkSampling::AlreadySampled{}, 0, MeetingConfirmation::ScreenshotFailed{}, {}});
  host_.set(isTakingScreenshot_, false);
}

void MeetingScreenshots::removeScreenshotByPerson(const base::UUID& imageID) {
  const Image* found = MeetingImages::withID(model_.details(), imageID);
  if (!found) return;
  // A copy, because `found` points into the details that the removal below edits.
  const Image image = *found;
  const auto file = RecordImages::fileOf(image, host_.recording().folder());
  if (!file) return;
  // The bytes are read before the file is removed, since the undo writes them back. If they can't
  // be read, the screenshot stays rather than going without an undo.
  auto data = base::files::readFile(*file);
  if (!data) return;
  removeScreenshot(imageID);
  // There is one slot: removing a second screenshot replaces the first one's bytes, and only the
  // latest removal can be restored.
  removedScreenshot_ = Removed{image, std::move(*data)};
  model_.acted(false);
  host_.show({base::UUID::random(),
              "",
              image.time ? image.time->value : 0,
              MarkSampling::AlreadySampled{},
              screenshotsKept_,
              MeetingConfirmation::ScreenshotRemoved{imageID},
              {}});
}

// Also the undo of a screenshot just kept. It sets no bytes aside; only `removeScreenshotByPerson`
// does that, before calling here.
void MeetingScreenshots::removeScreenshot(const base::UUID& imageID) {
  const Image* found = MeetingImages::withID(model_.details(), imageID);
  if (!found) return;
  (void)RecordImages::remove(*found, host_.recording().folder());
  // `found` may not be used after this edit, which takes the image out of the list it points into.
  host_.editDetails([&](RecordingDetails& details) { MeetingImages::remove(details, imageID); });
  host_.set(screenshotsKept_, std::max(screenshotsKept_ - 1, 0));
  host_.partEnvironment().log->event(LogCategories::storage, LogEvent::imagesRemoved,
                                     {{"kind", MeetingImages::kindToken(Kind::screenshot)}});
  host_.partEnvironment().record(MeetingUsageEvents::imageRemoved(Kind::screenshot));
}

void MeetingScreenshots::restoreRemovedScreenshot() {
  if (!removedScreenshot_) return;
  Removed removed = std::move(*removedScreenshot_);
  // Emptied before the work starts, so a second undo finds nothing and can't list the same image
  // twice.
  removedScreenshot_.reset();
  const auto file = RecordImages::fileOf(removed.image, host_.recording().folder());
  if (!file) return;
  (void)base::files::makeFolders(file->parent_path());
  if (!base::files::writeAtomically(*file, removed.data)) return;
  // Reached only once the file is written. The image goes to the end of the list, so it may not
  // return to its former place in stored order.
  host_.editDetails([&](RecordingDetails& details) { details.images.push_back(removed.image); });
  host_.set(screenshotsKept_, screenshotsKept_ + 1);
}

}  // namespace tallowmere
