// Keeping the screen video's picture at the playhead as an image of the record.
#include <algorithm>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/StillFrame.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// symlink_status looks at the entry itself, so a link in the video's place doesn't count as the
// file. A missing entry gives another type too, and errors go into `error` instead of being
// thrown.
bool screenFileIn(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::symlink_status(folder / fileName(RecordedVideo::screen), error).type() ==
         std::filesystem::file_type::regular;
}

}  // namespace

bool LibraryMedia::offersStill() const {
  return model_.open() && model_.open()->screen && !model_.open()->screen->removedAt &&
         screenFileIn(model_.open()->folder);
}

// Uses no member, so saveStill can call it on its worker thread, where the model may already be
// gone.
std::optional<base::Bytes> LibraryMedia::still(const Path& movie, double at) { return StillFrame::at(movie, at); }

// Refuses or fails at once where it can, decodes on a worker thread, then writes and reports on
// the main queue. `done` is called once on each path. Id, folder and screen details are copied
// first, because another record may be open when the picture arrives.
void LibraryMedia::saveStill(std::function<void(StillOutcome)> done) {
  if (!model_.open() || !model_.open()->screen || model_.open()->screen->removedAt) return done(StillOutcome::failed);
  const base::UUID record = model_.open()->id;
  const Path folder = model_.open()->folder;
  const RecordingDetails::Screen screen = *model_.open()->screen;
  // The player may hold another record, whose position means nothing here; the start is taken
  // then.
  const double position = model_.app().player().loadedRecordID() == record ? model_.app().player().position() : 0;

  if (screen.isOff(position)) {
    stillRefused.set(true);
    const auto refusal = ++stillRefusals_;
    std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
    // Only the latest refusal's timer clears the line: after a second refusal the first timer
    // carries 1, finds 2 and leaves the line standing for its full time.
    model_.app().later(stillLineLingers, [weak, refusal] {
      auto model = weak.lock();
      if (model && model->media().stillRefusals_ == refusal) model->media().stillRefused.set(false);
    });
    return done(StillOutcome::notRecorded);
  }

  // A hold is taken only when the open record has none, and it travels through both lambdas so
  // that access lasts until the image is written.
  auto ownHold = model_.openRecord().hold ? std::nullopt : std::optional(model_.app().holdAccess(folder));
  // With the screen on at the start and startedAt 2.5, a playhead at 1 takes the frame at 2.5,
  // while the image keeps 1 as its time.
  const double frameTime = screen.onAtStart && position <= screen.startedAt.value ? screen.startedAt.value : position;
  const Path movie = folder / fileName(RecordedVideo::screen);
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  base::MainQueue& main = model_.app().mainQueue();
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
      auto model = weak.lock();
      if (!model) {
        release();
        return done(StillOutcome::failed);
      }
      RecordImages::Addition addition;
      addition.kind = RecordingDetails::Image::Kind::still;
      addition.time = position;
      addition.createdAt = model->media().host_.now();
      // A picture that couldn't be decoded becomes an `Unreadable` failure, so it shares the path
      // of a failed write.
      const auto added = png ? RecordImages::add(*png, addition, folder, base::UUID::random())
                             : std::expected<RecordingDetails::Image, RecordImages::Failure>(
                                   std::unexpected(RecordImages::Unreadable{}));
      if (!added) {
        release();
        model->media().imagesWriteFailed(true);
        return done(StillOutcome::failed);
      }
      std::int64_t stills = 0;
      const bool entered = model->openRecord().changeDetails(record, [&](RecordingDetails& details) {
        details.images.push_back(*added);
        stills = std::count_if(details.images.begin(), details.images.end(),
                               [](const auto& i) { return i.kind == RecordingDetails::Image::Kind::still; });
      });
      // Without an entry in the details the written image would belong to nothing, so its file is
      // taken out again while the folder is still held.
      if (!entered) {
        (void)RecordImages::remove(*added, folder);
        release();
        return done(StillOutcome::failed);
      }
      release();
      ++model->media().stillsSaved;
      model->media().stillWasSaved.notify(*png);
      model->app().environment().log->info(LogCategories::storage, "images.kept",
                                           {{"kind", marlowgate::LogValue::token("still")}});
      model->app().environment().record(MediaUsageEvents::stillSaved(stills));
      done(StillOutcome::saved);
    });
  }).detach();
}

}  // namespace tallowmere
