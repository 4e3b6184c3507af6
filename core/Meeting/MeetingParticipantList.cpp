// Participant-list screenshots: the picture kept, its names read in the background and added as
// attendees, and the undo that takes both back.
#include "core/Meeting/MeetingParticipantList.hpp"

#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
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

// Both are kept as references and must outlive this object. Changes to the details, notifications
// and background work go through the host; `acted`, `add` and reading the details go through the
// model.
MeetingParticipantList::MeetingParticipantList(MeetingModel& model, MeetingPartHost& host)
    : model_(model), host_(host) {}

// Asked of the applied configuration at each call and not stored here, so no notification comes
// from this class when the answer changes.
std::optional<KillSwitch> MeetingParticipantList::screenshotKillSwitch() const {
  return host_.partEnvironment().configuration.remoteConfig->applied().screenshotKillSwitch();
}

// Replaces the earlier tags instead of adding to them, and notifies observers only when the set
// differs.
void MeetingParticipantList::tagNew(std::set<base::UUID> added) { host_.set(newFromScreenshot_, std::move(added)); }

void MeetingParticipantList::settleAfterAction() {
  // During a read the tags stay, and so does the state, which `finishReading` replaces when the
  // result arrives.
  const bool reading = std::holds_alternative<Reading>(screenshot_);
  if (!newFromScreenshot_.empty() && !reading) host_.set(newFromScreenshot_, std::set<base::UUID>{});
  // Only outcomes are reset: `Added{3}` becomes `Rest`, while `DragOver` and `Reading` stay.
  if (std::holds_alternative<Added>(screenshot_) || std::holds_alternative<NothingNew>(screenshot_) ||
      std::holds_alternative<ReadFailed>(screenshot_))
    host_.set(screenshot_, ScreenshotState(Rest{}));
}

void MeetingParticipantList::readScreenshot(base::Bytes bytes) {
  // Must come before the state turns to `Reading`: `settleAfterAction` keeps the tags during a
  // read, so those of an earlier, finished read would otherwise survive this action.
  model_.acted(false);
  // `recordingEnded` raises the same counter, so a read started with generation 4 is dropped if
  // the recording ends, and the number becomes 5, before it returns.
  const std::uint64_t generation = ++readGeneration_;
  keepScreenshot(bytes);
  host_.set(screenshot_, ScreenshotState(Reading{}));

  std::weak_ptr<MeetingModel> weak = host_.weakModel();
  base::MainQueue* mainQueue = &host_.mainQueue();
  std::shared_ptr<TextRecognizer> recognizer = host_.partEnvironment().media.textRecognizer;
  // Captures no `this`: the work may outlast the part, which is reached again only through the
  // model once the weak pointer has been locked on the main queue.
  host_.inBackground([weak, mainQueue, recognizer, generation, bytes = std::move(bytes)] {
    ScreenshotNames::Reading reading;
    if (recognizer)
      if (auto lines = recognizer->lines(bytes)) reading = ScreenshotNames::names(*lines);
    mainQueue->post([weak, generation, reading] {
      auto model = weak.lock();
      // The comparison and `finishReading` run in one main-queue task, so no newer read can slip
      // in between them.
      if (model && model->participantList().readGeneration_ == generation)
        model->participantList().finishReading(reading);
    });
  });
}

void MeetingParticipantList::keepScreenshot(base::ByteView bytes) {
  host_.set(screenshotNotKept_, false);
  // Emptied before the attempt to store, so every early return below leaves no picture for
  // `undoScreenshot` or `finishReading` to act on.
  keptScreenshot_.reset();
  const double time = host_.recording().elapsed();
  const base::UUID id = base::UUID::random();
  auto image = RecordImages::add(bytes, {Kind::attendees, time, host_.now(), 0, 0}, host_.recording().folder(), id);
  if (!image) {
    if (std::holds_alternative<RecordImages::Unreadable>(image.error())) return;
    host_.partEnvironment().log->error(LogCategories::storage, ErrorCode::detailsScreenshotWriteFailed,
                                       {{"bytes", LogValue::count(std::int64_t(bytes.size()))}});
    host_.partEnvironment().record(MeetingUsageEvents::errorShown(ErrorCode::detailsScreenshotWriteFailed));
    host_.set(screenshotNotKept_, true);
    return;
  }
  // The id is remembered only after the picture is stored and listed, so `keptScreenshot_` names
  // an entry that was really added.
  host_.editDetails([&](RecordingDetails& details) { details.images.push_back(*image); });
  keptScreenshot_ = id;
  host_.partEnvironment().log->event(LogCategories::storage, LogEvent::imagesKept,
                                     {{"kind", MeetingImages::kindToken(Kind::attendees)}});
}

void MeetingParticipantList::finishReading(const ScreenshotNames::Reading& reading) {
  if (reading.names.empty()) {
    host_.partEnvironment().log->error(LogCategories::naming, ErrorCode::attendeesScreenshotUnreadable);
    host_.partEnvironment().record(MeetingUsageEvents::errorShown(ErrorCode::attendeesScreenshotUnreadable));
    host_.set(screenshot_, ScreenshotState(ReadFailed{}));
    return;
  }
  // The state is still `Reading` here, so a `settleAfterAction` during this call leaves the fresh
  // tags in place. Setting `Added` any earlier would let them be cleared.
  const int added = model_.add(reading.names, true);
  const Timestamp moment = host_.now();
  const std::int64_t found = std::int64_t(reading.names.size());
  host_.editDetails([&](RecordingDetails& details) {
    details.noteScreenshotRead(added, moment);
    if (!keptScreenshot_) return;
    // The picture is looked up again by id, because the list may have changed while the names were
    // being read. If it has gone, the attendees added stay and only its counts are skipped.
    auto image = std::find_if(details.images.begin(), details.images.end(),
                              [&](const RecordingDetails::Image& i) { return i.id == *keptScreenshot_; });
    if (image == details.images.end()) return;
    image->namesRead = found;
    image->namesAdded = added;
  });
  host_.partEnvironment().log->event(LogCategories::naming, LogEvent::attendeesScreenshotRead,
                                     {{"found", LogValue::count(found)}, {"added", LogValue::count(added)}});
  if (added > 0) {
    host_.partEnvironment().record(
        MeetingUsageEvents::attendeesAdded(AttendeeMethod::screenshot, added, AttendeePlace::meetingWindow));
    // `Added` is set only for a count above 0; a read whose names brought no new attendee ends as
    // `NothingNew`, not as a failure.
    host_.set(screenshot_, ScreenshotState(Added{added}));
  } else {
    host_.set(screenshot_, ScreenshotState(NothingNew{}));
  }
}

void MeetingParticipantList::undoScreenshot() {
  // The tags decide what is undone, so attendees whose tags have already been settled away are not
  // removed.
  const std::set<base::UUID> added = newFromScreenshot_;
  const Timestamp moment = host_.now();
  for (const base::UUID& id : added)
    host_.editDetails([&](RecordingDetails& details) { (void)details.removeAttendee(id, moment); });
  if (keptScreenshot_) {
    // The picture may be missing from the details by now; the file removal, the edit and the log
    // entry are then skipped, and the rest of the undo still runs.
    if (const RecordingDetails::Image* image = MeetingImages::withID(model_.details(), *keptScreenshot_)) {
      (void)RecordImages::remove(*image, host_.recording().folder());
      const base::UUID id = *keptScreenshot_;
      host_.editDetails([&](RecordingDetails& details) { MeetingImages::remove(details, id); });
      host_.partEnvironment().log->event(LogCategories::storage, LogEvent::imagesRemoved,
                                         {{"kind", MeetingImages::kindToken(Kind::attendees)}});
    }
  }
  keptScreenshot_.reset();
  host_.set(newFromScreenshot_, std::set<base::UUID>{});
  host_.set(screenshot_, ScreenshotState(Rest{}));
  model_.acted(false);
  // Sorting comes last, once the attendees are out of the details and their tags are gone.
  host_.resort();
}

void MeetingParticipantList::dragIsOver(bool over) {
  // While the switch is on, both entering and leaving are ignored, so a drag does not alter the
  // state.
  if (screenshotKillSwitch()) return;
  const bool showsOutcome = std::holds_alternative<Rest>(screenshot_) ||
                            std::holds_alternative<NothingNew>(screenshot_) ||
                            std::holds_alternative<ReadFailed>(screenshot_);
  if (over && showsOutcome) host_.set(screenshot_, ScreenshotState(DragOver{}));
  if (!over && std::holds_alternative<DragOver>(screenshot_)) host_.set(screenshot_, ScreenshotState(Rest{}));
}

}  // namespace tallowmere
