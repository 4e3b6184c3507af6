// Keeping the screen video's picture at the playhead as an image of the record.
#include <algorithm>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/StillFrame.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// symlink_status does not follow links, so a link under this name does not count as the screen
// file. With the error argument a missing file gives false and no exception.
bool screenFileIn(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::symlink_status(folder / fileName(RecordedVideo::screen), error).type() ==
         std::filesystem::file_type::regular;
}

}  // namespace

bool LibraryModel::offersStill() const {
  return open() && open()->screen && !open()->screen->removedAt && screenFileIn(open()->folder);
}

std::optional<base::Bytes> LibraryModel::still(const Path& movie, double at) { return StillFrame::at(movie, at); }

// Each path calls done exactly once: at once when there is no screen video or the screen was off,
// otherwise from the main queue after the picture has been decoded. Everything the later steps
// need from the open record is copied here, since another record may be open by then.
void LibraryModel::saveStill(std::function<void(StillOutcome)> done) {
  if (!open() || !open()->screen || open()->screen->removedAt) return done(StillOutcome::failed);
  const base::UUID record = open()->id;
  const Path folder = open()->folder;
  const RecordingDetails::Screen screen = *open()->screen;
  // The player's position counts only if it holds this record. Otherwise the still is taken at 0.
  const double position = app_->player().loadedRecordID() == record ? app_->player().position() : 0;

  if (screen.isOff(position)) {
    stillRefused.set(true);
    // The count tells a timer whether its refusal is still the latest. If a second refusal comes
    // while the first line lingers, the first timer finds 2 instead of 1 and leaves the line up,
    // and the second one clears it.
    const auto refusal = ++stillRefusals_;
    std::weak_ptr<LibraryModel> weak = weak_from_this();
    app_->later(stillLineLingers, [weak, refusal] {
      auto model = weak.lock();
      if (model && model->stillRefusals_ == refusal) model->stillRefused.set(false);
    });
    return done(StillOutcome::notRecorded);
  }

  // A separate hold is taken only when the open record has none. It travels through the thread
  // into the posted block, where each way out releases it.
  auto ownHold = openRecord().hold ? std::nullopt : std::optional(app_->holdAccess(folder));
  // For a screen that is on at the start, a playhead before the video's first moment uses that
  // moment: with startedAt at 3.5 and the playhead at 1, the frame is taken at 3.5. The image is
  // still entered under 1, the playhead's time.
  const double frameTime = screen.onAtStart && position <= screen.startedAt.value ? screen.startedAt.value : position;
  const Path movie = folder / fileName(RecordedVideo::screen);
  std::weak_ptr<LibraryModel> weak = weak_from_this();
  base::MainQueue& main = app_->mainQueue();
  // Decoding the picture takes a while: it runs on a thread of its own, and everything after it
  // on the main thread again.
  std::thread([movie, frameTime, position, record, folder, weak, &main, ownHold = std::move(ownHold),
               done = std::move(done)]() mutable {
    auto png = still(movie, frameTime);
    main.post([png = std::move(png), position, record, folder, weak, ownHold = std::move(ownHold),
               done = std::move(done)]() mutable {
      const auto release = [&] {
        if (ownHold && ownHold->release) ownHold->release();
      };
      // The model may have gone while the picture was decoded, and the weak pointer keeps this
      // work from prolonging its life.
      auto model = weak.lock();
      if (!model) {
        release();
        return done(StillOutcome::failed);
      }
      RecordImages::Addition addition;
      addition.kind = RecordingDetails::Image::Kind::still;
      addition.time = position;
      addition.createdAt = model->now();
      // A picture that could not be decoded is turned into an Unreadable failure, so it takes the
      // same way out as a failed add.
      const auto added = png ? RecordImages::add(*png, addition, folder, base::UUID::random())
                             : std::expected<RecordingDetails::Image, RecordImages::Failure>(
                                   std::unexpected(RecordImages::Unreadable{}));
      if (!added) {
        release();
        model->imagesWriteFailed(true);
        return done(StillOutcome::failed);
      }
      std::int64_t stills = 0;
      // The count is taken after the new image is appended, so the event below includes it.
      const bool entered = model->openRecord().changeDetails(record, [&](RecordingDetails& details) {
        details.images.push_back(*added);
        stills = std::count_if(details.images.begin(), details.images.end(),
                               [](const auto& i) { return i.kind == RecordingDetails::Image::Kind::still; });
      });
      // If the details did not take the entry, the image added above is removed again, so the
      // folder keeps no picture that the record does not list.
      if (!entered) {
        (void)RecordImages::remove(*added, folder);
        release();
        return done(StillOutcome::failed);
      }
      release();
      ++model->stillsSaved;
      // png has a value here, because added can only succeed with one.
      if (model->stillWasSaved) model->stillWasSaved(*png);
      model->app_->environment().log->info(LogCategories::storage, "images.kept",
                                           {{"kind", marlowgate::LogValue::token("still")}});
      model->app_->environment().record(MediaUsageEvents::stillSaved(stills));
      done(StillOutcome::saved);
    });
  }).detach();
}

}  // namespace tallowmere
