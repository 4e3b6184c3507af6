// Removing a record's screen or camera video to free disk space, keeping everything else.
#include <algorithm>
#include <system_error>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The result points into the snapshot's own records and must not be used after they change; null
// means the record isn't listed.
const RecordRow* videoRowIn(const RecordStoreSnapshot& snapshot, const base::UUID& id) {
  const auto found = std::find_if(snapshot.records.begin(), snapshot.records.end(),
                                  [&](const RecordRow& row) { return row.id == id; });
  return found == snapshot.records.end() ? nullptr : &*found;
}

// A regular file of that name directly in the folder; a link or folder in its place is none.
bool isVideoFile(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::regular;
}

}  // namespace

// Answers from memory as far as possible and looks at the disk last. `absent` means there is
// nothing to offer, `disabled` that a video is listed but its folder can't be reached now.
// removeRecording asks again through this method, so a rule added here also guards the removal
// itself.
ScreenRemovalOffer LibraryMedia::removalOffer(RecordedVideo video, const base::UUID& record) {
  if (model_.openRecord().selectedRecords->size() > 1) return ScreenRemovalOffer::absent;
  const RecordRow* row = videoRowIn(model_.app().storeSnapshot(), record);
  if (!row) return ScreenRemovalOffer::absent;
  const bool flagged = video == RecordedVideo::screen ? row->hasVideo : row->hasCameraVideo;
  // An unreachable folder can't be looked into, so the stored flag alone decides, before any file
  // access.
  if (row->availability == RecordRow::Availability::unreachable)
    return flagged ? ScreenRemovalOffer::disabled : ScreenRemovalOffer::absent;
  if (row->availability == RecordRow::Availability::missing || !flagged) return ScreenRemovalOffer::absent;
  // Without a running or paused recording no id is passed on, so a leftover running id can't hide
  // the offer.
  const auto recordingID =
      model_.app().recording().isRecordingOrPaused() ? model_.app().runningRecordingID() : std::nullopt;
  if (model_.records().isRecordingNow(*row, recordingID)) return ScreenRemovalOffer::absent;
  // Records being transcribed, imported or waiting may still need their files, so their videos
  // aren't offered.
  for (const auto& listed : model_.records().rows())
    if (listed.id == record &&
        (listed.state.is<LibraryRowState::Transcribing>() || listed.state.is<LibraryRowState::Importing>() ||
         listed.state.is<LibraryRowState::Waiting>()))
      return ScreenRemovalOffer::absent;
  const Path folder = row->folder();
  auto ownHold = holdUnlessOpen(record, folder);
  // The answer is stored before the hold is released, since the file can be looked at only while
  // access lasts.
  const bool present = isVideoFile(folder / fileName(video));
  if (ownHold && ownHold->release) ownHold->release();
  return present ? ScreenRemovalOffer::available : ScreenRemovalOffer::absent;
}

// Empty means there is no size to tell: the record is unlisted or not present, the video is no
// regular file, or its size can't be read. An empty video file gives 0 instead.
std::optional<std::int64_t> LibraryMedia::recordingBytes(RecordedVideo video, const base::UUID& record) {
  const RecordRow* row = videoRowIn(model_.app().storeSnapshot(), record);
  if (!row || row->availability != RecordRow::Availability::present) return std::nullopt;
  const Path folder = row->folder();
  auto ownHold = holdUnlessOpen(record, folder);
  std::error_code error;
  const Path file = folder / fileName(video);
  std::optional<std::int64_t> bytes;
  if (isVideoFile(file))
    if (const auto size = std::filesystem::file_size(file, error); !error) bytes = std::int64_t(size);
  if (ownHold && ownHold->release) ownHold->release();
  return bytes;
}

bool LibraryMedia::removeRecording(RecordedVideo video, const base::UUID& record) {
  // An export copying record files would lose the file under it: it finishes first. Its work runs
  // on a thread of its own and needs nothing of the main thread until it has finished.
  model_.output().exports->waitUntilIdle();
  // Checked after the wait, because the record's state may have changed since the offer was shown.
  if (removalOffer(video, record) != ScreenRemovalOffer::available) return false;
  const RecordRow* row = videoRowIn(model_.app().storeSnapshot(), record);
  if (!row) return false;
  const Path folder = row->folder();
  // Holds the folder for itself even when the record is open, so each return below this line has
  // to call `release`.
  auto access = model_.app().holdAccess(folder);
  const auto release = [&] {
    if (access.release) access.release();
  };
  const Path file = folder / fileName(video);
  std::error_code error;
  // The size has to be read before the file goes. If it can't be read, 0 is noted and the removal
  // goes on.
  const auto size = std::filesystem::file_size(file, error);
  const std::int64_t bytes = error ? 0 : std::int64_t(size);
  // Playback of this record stops before the file is taken from under the player.
  if (*model_.openRecord().selection == record && model_.app().player().state() == LibraryPlayer::State::playing)
    model_.app().player().pause();

  // `remove` returns false without an error when the file was already gone; that counts as a
  // failure too, so no removal is noted or counted.
  if (!std::filesystem::remove(file, error) || error) {
    const ErrorCode code =
        video == RecordedVideo::screen ? ErrorCode::screenRemoveFailed : ErrorCode::cameraRemoveFailed;
    model_.app().environment().log->error(LogCategories::storage, code);
    model_.app().environment().record(LibraryUsageEvents::errorShown(code));
    release();
    return false;
  }
  const Timestamp moment = host_.now();
  // Stays 0 when the details have no screen entry or the edit doesn't reach it; the usage event
  // then reports a length of 0.
  double screenLength = 0;
  // The file is gone whatever becomes of this note; a failed write has been shown.
  (void)model_.openRecord().changeDetails(record, [&](RecordingDetails& details) {
    // The entry itself stays, with its length, and is only marked as removed. offersStill and
    // saveStill read that mark and turn the record down.
    if (video == RecordedVideo::screen && details.screen) {
      details.screen->removedAt = moment;
      details.screen->bytesFreed = bytes;
      screenLength = details.screen->length.value;
    } else if (video == RecordedVideo::camera && details.camera) {
      details.camera->removedAt = moment;
      details.camera->bytesFreed = bytes;
    }
  });
  // The counters change only here, after the file is gone. Only screen videos add to
  // `screenBytesFreed`; a removed camera video of 500 bytes raises its count by one and leaves
  // that sum alone.
  if (video == RecordedVideo::camera) {
    ++cameraRecordingsRemoved;
    model_.app().environment().log->info(LogCategories::storage, "camera.removed",
                                         {{"bytes", marlowgate::LogValue::count(bytes)}});
    model_.app().environment().record(MediaUsageEvents::cameraRecordingRemoved());
  } else {
    ++screenRecordingsRemoved;
    screenBytesFreed += bytes;
    model_.app().environment().log->info(LogCategories::storage, "screen.removed",
                                         {{"bytes", marlowgate::LogValue::count(bytes)}});
    model_.app().environment().record(MediaUsageEvents::screenRecordingRemoved(screenLength, bytes));
  }
  release();
  return true;
}

// Needs an open record that has the video; where its file is gets decided by the open record's
// part, which is given the id and folder along with the name.
std::optional<LibraryMedia::Path> LibraryMedia::screenFile() {
  if (!model_.open() || !model_.open()->hasVideo()) return std::nullopt;
  return model_.openRecord().recordingFile("screen.mp4", model_.open()->id, model_.open()->folder);
}

std::optional<LibraryMedia::Path> LibraryMedia::cameraFile() {
  if (!model_.open() || !model_.open()->hasCameraVideo()) return std::nullopt;
  return model_.openRecord().recordingFile("camera.mp4", model_.open()->id, model_.open()->folder);
}

}  // namespace tallowmere
