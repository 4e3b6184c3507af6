// The screenshots of the meeting model: pictures of the screen kept with the recording, and
// participant-list screenshots whose names become attendees.

#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using marlowgate::LogValue;
using Kind = RecordingDetails::Image::Kind;

// Any kind other than `attendees` is logged as a screenshot.
LogValue kindToken(Kind kind) {
  return kind == Kind::attendees ? LogValue::token(marlowgate::LogToken("attendees"))
                                 : LogValue::token(marlowgate::LogToken("screenshot"));
}

// The pointer leads into `details.images`, so it holds only until that list is changed. A caller
// that needs the image after an edit must copy it first, as `removeScreenshotByPerson` does.
const RecordingDetails::Image* imageWithID(const RecordingDetails& details, const base::UUID& id) {
  auto found = std::find_if(details.images.begin(), details.images.end(), [&](const auto& i) { return i.id == id; });
  return found == details.images.end() ? nullptr : &*found;
}

void removeImages(RecordingDetails& details, const base::UUID& id) {
  std::erase_if(details.images, [&](const RecordingDetails::Image& image) { return image.id == id; });
}

}  // namespace

// Returns copies in stored order and leaves out the participant-list pictures, which share the
// same list.
std::vector<RecordingDetails::Image> MeetingModel::screenshots() const {
  std::vector<Image> list;
  for (const Image& image : details_.images)
    if (image.kind == Kind::screenshot) list.push_back(image);
  return list;
}

std::optional<base::files::Path> MeetingModel::screenshotURL(const Image& image) const {
  return RecordImages::fileOf(image, recording_->folder());
}

// ---- screenshots of the screen ----

void MeetingModel::takeScreenshot(const ScreenshotRequest& request) {
  // One capture runs at a time. The flag set below is cleared at every exit of
  // `screenshotCaptured` and `screenshotFailed`; a new exit there must clear it too, or later
  // requests would be ignored.
  if (isTakingScreenshot_) return;
  // Taken before the capture starts, so the picture bears the time it was asked for: a request at
  // 61.0 that arrives at 62.5 is stored with 61.0.
  const double time = recording_->elapsed();
  set(isTakingScreenshot_, true);
  // The background work does not keep the model alive. If the model is gone when the result
  // reaches the main queue, the picture is dropped.
  std::weak_ptr<MeetingModel> weak = weak_from_this();
  base::MainQueue* mainQueue = runtime_.mainQueue;
  std::shared_ptr<CaptureEngine> capture = environment_.recording.capture;
  runtime_.background([weak, mainQueue, capture, request, time] {
    // Without a capture engine the request still goes through the main queue as a failure, so the
    // flag is cleared and the failure line shown in the usual way.
    auto captured =
        capture ? capture->takeScreenshot(request)
                : std::expected<base::Bytes, ScreenshotFailure>(std::unexpected(ScreenshotFailure::unavailable));
    mainQueue->post([weak, time, captured = std::move(captured)]() mutable {
      if (auto model = weak.lock()) model->screenshotCaptured(time, std::move(captured));
    });
  });
}

void MeetingModel::screenshotCaptured(double time, std::expected<base::Bytes, ScreenshotFailure> captured) {
  // A picture that arrives once the recording has ended has no recording to go into: its details
  // are final, so it is neither kept nor counted.
  if (hasEnded_ || recording_->hasEnded()) {
    set(isTakingScreenshot_, false);
    return;
  }
  if (!captured) return screenshotFailed(time);
  const base::UUID id = base::UUID::random();
  auto image = RecordImages::add(*captured, {Kind::screenshot, time, now(), std::nullopt, std::nullopt},
                                 recording_->folder(), id);
  // A picture that could not be stored ends like one that could not be captured. The details are
  // changed only after this check, so a failure leaves no entry behind.
  if (!image) return screenshotFailed(time);
  editDetails([&](RecordingDetails& details) { details.images.push_back(*image); });
  set(screenshotsKept_, screenshotsKept_ + 1);
  screenshotWasKept_();
  environment_.log->event(LogCategories::storage, LogEvent::imagesKept, {{"kind", kindToken(Kind::screenshot)}});
  // The count has already been raised, so the first picture kept is reported as 1.
  environment_.record(MeetingUsageEvents::screenshotTaken(screenshotsKept_));
  acted(false);
  // The random id is the line's own. The picture's id sits in `ScreenshotKept`, where the undo
  // reads it.
  show({base::UUID::random(),
        "",
        time,
        MarkSampling::AlreadySampled{},
        screenshotsKept_,
        Confirmation::ScreenshotKept{id},
        {}});
  set(isTakingScreenshot_, false);
}

// Changes neither the details nor the count of kept pictures. The line it shows has no undo.
void MeetingModel::screenshotFailed(double time) {
  environment_.log->error(LogCategories::capture, ErrorCode::captureScreenshotFailed);
  environment_.record(MeetingUsageEvents::errorShown(ErrorCode::captureScreenshotFailed));
  acted(false);
  show({base::UUID::random(), "", time, MarkSampling::AlreadySampled{}, 0, Confirmation::ScreenshotFailed{}, {}});
  set(isTakingScreenshot_, false);
}

void MeetingModel::removeScreenshotByPerson(const base::UUID& imageID) {
  const Image* found = imageWithID(details_, imageID);
  if (!found) return;
  // A copy is needed, because `removeScreenshot` erases the entry that `found` points to, and the
  // undo has to put that entry back.
  const Image image = *found;
  const auto file = RecordImages::fileOf(image, recording_->folder());
  if (!file) return;
  // The bytes are read before the file is deleted, since the undo writes them again. If they can't
  // be read, the picture stays where it is.
  auto data = base::files::readFile(*file);
  if (!data) return;
  removeScreenshot(imageID);
  // Holds one picture. Removing A and then B leaves only B to be restored.
  removedScreenshot_ = Removed{image, std::move(*data)};
  acted(false);
  show({base::UUID::random(),
        "",
        image.time ? image.time->value : 0,
        MarkSampling::AlreadySampled{},
        screenshotsKept_,
        Confirmation::ScreenshotRemoved{imageID},
        {}});
}

// Removes the file, the entry and one from the count, which stops at 0. It neither shows a line
// nor calls `acted`; that is left to the caller, so an undo can use it without raising a
// confirmation of its own.
void MeetingModel::removeScreenshot(const base::UUID& imageID) {
  const Image* found = imageWithID(details_, imageID);
  // An unknown id ends here, so removing the same picture twice lowers the count once.
  if (!found) return;
  (void)RecordImages::remove(*found, recording_->folder());
  // Must follow the removal of the file, because this edit erases the entry `found` points to.
  editDetails([&](RecordingDetails& details) { removeImages(details, imageID); });
  set(screenshotsKept_, std::max(screenshotsKept_ - 1, 0));
  environment_.log->event(LogCategories::storage, LogEvent::imagesRemoved, {{"kind", kindToken(Kind::screenshot)}});
  environment_.record(MeetingUsageEvents::imageRemoved(Kind::screenshot));
}

void MeetingModel::restoreRemovedScreenshot() {
  if (!removedScreenshot_) return;
  Removed removed = std::move(*removedScreenshot_);
  // Moving the value out leaves the optional engaged, so it has to be emptied by hand. Otherwise a
  // second call would find it set and add a second entry.
  removedScreenshot_.reset();
  const auto file = RecordImages::fileOf(removed.image, recording_->folder());
  if (!file) return;
  (void)base::files::makeFolders(file->parent_path());
  // The file comes first, and the entry is added only once it has been written, so the details
  // don't point to a picture that failed to come back.
  if (!base::files::writeAtomically(*file, removed.data)) return;
  // The entry keeps its id and time but joins the end of the list: the first of three pictures
  // comes back as the last.
  editDetails([&](RecordingDetails& details) { details.images.push_back(removed.image); });
  set(screenshotsKept_, screenshotsKept_ + 1);
}

// ---- participant-list screenshots ----

void MeetingModel::readScreenshot(base::Bytes bytes) {
  acted(false);
  // Marks this read as the newest. If picture A starts with generation 1 and B follows with 2
  // before A is done, A's result no longer matches and is dropped.
  const std::uint64_t generation = ++readGeneration_;
  // Storing comes before the read, so the picture is kept even when no names are found in it. It
  // only borrows the bytes, which are moved into the background work further down.
  keepScreenshot(bytes);
  set(screenshot_, ScreenshotState(Reading{}));

  std::weak_ptr<MeetingModel> weak = weak_from_this();
  base::MainQueue* mainQueue = runtime_.mainQueue;
  std::shared_ptr<TextRecognizer> recognizer = environment_.media.textRecognizer;
  runtime_.background([weak, mainQueue, recognizer, generation, bytes = std::move(bytes)] {
    // Stays empty when there is no recognizer or it returns no lines; `finishReading` treats both
    // as a failed read.
    ScreenshotNames::Reading reading;
    if (recognizer)
      if (auto lines = recognizer->lines(bytes)) reading = ScreenshotNames::names(*lines);
    mainQueue->post([weak, generation, reading] {
      auto model = weak.lock();
      if (model && model->readGeneration_ == generation) model->finishReading(reading);
    });
  });
}

void MeetingModel::keepScreenshot(base::ByteView bytes) {
  set(screenshotNotKept_, false);
  // Forgets the previous picture at once. If storing this one fails, the undo and the name counts
  // can't reach the older picture by mistake.
  keptScreenshot_.reset();
  const double time = recording_->elapsed();
  const base::UUID id = base::UUID::random();
  auto image = RecordImages::add(bytes, {Kind::attendees, time, now(), 0, 0}, recording_->folder(), id);
  if (!image) {
    // An unreadable picture is passed over without an error here; only a failure to store it is
    // logged and raises `screenshotNotKept_`. The reading of names goes ahead in both cases.
    if (std::holds_alternative<RecordImages::Unreadable>(image.error())) return;
    environment_.log->error(LogCategories::storage, ErrorCode::detailsScreenshotWriteFailed,
                            {{"bytes", LogValue::count(std::int64_t(bytes.size()))}});
    environment_.record(MeetingUsageEvents::errorShown(ErrorCode::detailsScreenshotWriteFailed));
    set(screenshotNotKept_, true);
    return;
  }
  editDetails([&](RecordingDetails& details) { details.images.push_back(*image); });
  keptScreenshot_ = id;
  environment_.log->event(LogCategories::storage, LogEvent::imagesKept, {{"kind", kindToken(Kind::attendees)}});
}

void MeetingModel::finishReading(const ScreenshotNames::Reading& reading) {
  // With no names the attendees stay as they are, and a picture that was kept remains with the
  // recording.
  if (reading.names.empty()) {
    environment_.log->error(LogCategories::naming, ErrorCode::attendeesScreenshotUnreadable);
    environment_.record(MeetingUsageEvents::errorShown(ErrorCode::attendeesScreenshotUnreadable));
    set(screenshot_, ScreenshotState(ReadFailed{}));
    return;
  }
  // Comes before the edit because its result is written into the details. If 8 names are read and
  // 5 of them added, the picture notes 8 and 5 and the state becomes `Added{5}`; with none added
  // it becomes `NothingNew`.
  const int added = add(reading.names, true);
  const Timestamp moment = now();
  const std::int64_t found = std::int64_t(reading.names.size());
  editDetails([&](RecordingDetails& details) {
    details.noteScreenshotRead(added, moment);
    // The read itself is noted even when the picture was not stored; only the counts on the
    // picture are left out.
    if (!keptScreenshot_) return;
    auto image = std::find_if(details.images.begin(), details.images.end(),
                              [&](const Image& i) { return i.id == *keptScreenshot_; });
    if (image == details.images.end()) return;
    image->namesRead = found;
    image->namesAdded = added;
  });
  environment_.log->event(LogCategories::naming, LogEvent::attendeesScreenshotRead,
                          {{"found", LogValue::count(found)}, {"added", LogValue::count(added)}});
  if (added > 0) {
    environment_.record(
        MeetingUsageEvents::attendeesAdded(AttendeeMethod::screenshot, added, AttendeePlace::meetingWindow));
    set(screenshot_, ScreenshotState(Added{added}));
  } else {
    set(screenshot_, ScreenshotState(NothingNew{}));
  }
}

void MeetingModel::undoScreenshot() {
  // A copy, so the loop does not depend on the member staying unchanged while the details are
  // edited.
  const std::set<base::UUID> added = newFromScreenshot_;
  const Timestamp moment = now();
  for (const base::UUID& id : added)
    editDetails([&](RecordingDetails& details) { (void)details.removeAttendee(id, moment); });
  if (keptScreenshot_) {
    if (const Image* image = imageWithID(details_, *keptScreenshot_)) {
      (void)RecordImages::remove(*image, recording_->folder());
      // Copied so the edit has an id of its own to compare with. The file has been removed by now,
      // while `image` was still valid.
      const base::UUID id = *keptScreenshot_;
      editDetails([&](RecordingDetails& details) { removeImages(details, id); });
      environment_.log->event(LogCategories::storage, LogEvent::imagesRemoved, {{"kind", kindToken(Kind::attendees)}});
    }
  }
  keptScreenshot_.reset();
  set(newFromScreenshot_, std::set<base::UUID>{});
  set(screenshot_, ScreenshotState(Rest{}));
  // Runs after the tags, the picture's id and the state have been cleared, so the action finds
  // nothing of the undone read.
  acted(false);
  resort();
}

// A drag does not cover `Reading` or `Added`. Leaving leads to `Rest` and not to the earlier
// state: `NothingNew` becomes `DragOver` and then `Rest`.
void MeetingModel::dragIsOver(bool over) {
  if (screenshotKillSwitch()) return;
  const bool showsOutcome = std::holds_alternative<Rest>(screenshot_) ||
                            std::holds_alternative<NothingNew>(screenshot_) ||
                            std::holds_alternative<ReadFailed>(screenshot_);
  if (over && showsOutcome) set(screenshot_, ScreenshotState(DragOver{}));
  if (!over && std::holds_alternative<DragOver>(screenshot_)) set(screenshot_, ScreenshotState(Rest{}));
}

}  // namespace tallowmere
