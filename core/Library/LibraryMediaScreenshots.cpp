// Screenshots of a meeting's attendee list given to the open record: the names read from them
// become attendees of the record in one undoable step, and the screenshot is kept with it.
#include <algorithm>
#include <set>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Meeting/MeetingUsageEvents.hpp"
#include "core/Meeting/ScreenshotNames.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Image = RecordingDetails::Image;
using marlowgate::LogValue;

const RecordRow* rowIn(const RecordStoreSnapshot& snapshot, const base::UUID& id) {
  const auto found = std::ranges::find(snapshot.records, id, &RecordRow::id);
  return found == snapshot.records.end() ? nullptr : &*found;
}

// Accepts null, so the result of `rowIn` can be passed straight in; true also means the row may be
// dereferenced.
bool present(const RecordRow* row) { return row && row->availability == RecordRow::Availability::present; }

}  // namespace

bool LibraryMedia::acceptsScreenshot() const {
  // An empty selection passes the first test, and the open record then decides.
  if (model_.openRecord().selectedRecords->size() > 1 || !model_.open()) return false;
  const auto& body = model_.open()->body;
  return !body.as<OpenRecord::Body::State::Missing>() && !body.as<OpenRecord::Body::State::Unreachable>();
}

void LibraryMedia::screenshotDragIsOver(bool over) {
  if (over && acceptsScreenshot()) {
    // The hover hint may replace an outcome still on show, but not a reading under way, and it is
    // not set again while it is already there.
    if (!screenshot->is<LibraryScreenshot::DragOver>() && !screenshot->is<LibraryScreenshot::Reading>())
      screenshot.set(LibraryScreenshot{LibraryScreenshot::DragOver{}});
    return;
  }
  // Only the hint itself is taken away; a reading or an outcome stays when the drag leaves.
  if (screenshot->is<LibraryScreenshot::DragOver>()) screenshot.set(LibraryScreenshot{});
}

void LibraryMedia::readScreenshot(base::Bytes bytes, bool keep) {
  if (!acceptsScreenshot() || !model_.open()) {
    // A refused drop also ends the hover, so its hint has to go. A reading already under way is
    // not disturbed.
    if (screenshot->is<LibraryScreenshot::DragOver>()) screenshot.set(LibraryScreenshot{});
    return;
  }
  const base::UUID record = model_.open()->id;
  // An earlier reading and its status line end here.
  const std::uint64_t reading = ++screenshotReading_;
  ++screenshotShown_;
  // Cleared before the image is stored, because `keepScreenshot` may raise it again for this
  // screenshot.
  screenshotNotKept.set(false);
  // The image is stored before its names are read and before `bytes` is moved into the task. It
  // therefore stays in the record even if no names are found or a later screenshot ends this
  // reading.
  std::optional<KeptScreenshot> kept = keep ? keepScreenshot(bytes, record) : std::nullopt;
  screenshot.set(LibraryScreenshot{LibraryScreenshot::Reading{}});

  if (!screenshotReader_) screenshotReader_ = std::make_shared<base::SerialQueue>("app.tallowmere.library-screenshots");
  std::shared_ptr<TextRecognizer> recognizer = model_.app().environment().media.textRecognizer;
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  base::MainQueue* main = &model_.app().mainQueue();
  // Raised here and lowered in the posted result, both on the main thread, so the count needs no
  // lock.
  ++screenshotsUnderWay_;
  screenshotReader_->async([recognizer, bytes = std::move(bytes), weak, main, reading, record, kept = std::move(kept)] {
    std::vector<std::string> names;
    // Without a recognizer the names stay empty, and the reading ends as one that found nothing.
    if (recognizer) {
      // A recognition that fails reads as a screenshot without names.
      if (auto lines = recognizer->lines(bytes)) names = ScreenshotNames::names(*lines).names;
    }
    main->post([weak, reading, record, names = std::move(names), kept] {
      auto model = weak.lock();
      if (!model) return;
      // Lowered before the check for a newer reading, so superseded readings count as ended too.
      // With readings 1 and 2 begun, the first result takes the count from 2 to 1 and is dropped
      // because the current number is 2; the second takes it to 0 and is applied.
      --model->media().screenshotsUnderWay_;
      if (model->media().screenshotReading_ == reading) model->media().finishScreenshot(names, record, kept);
    });
  });
}

void LibraryMedia::waitForScreenshot(std::function<void()> done) {
  if (screenshotsUnderWay_ == 0) return done();
  // The reader runs one reading after another and the main queue keeps the order of its posts,
  // so this comes back after the result of every reading queued before it.
  base::MainQueue* main = &model_.app().mainQueue();
  // The reader exists whenever the count is above zero, because `readScreenshot` makes it before
  // raising the count.
  screenshotReader_->async([main, done = std::move(done)] { main->post(done); });
}

// Stores the screenshot in the record as an image of kind attendees, at the player's time when
// the player holds this record. Bytes that are no image are not stored and not reported.
std::optional<LibraryMedia::KeptScreenshot> LibraryMedia::keepScreenshot(base::ByteView bytes,
                                                                         const base::UUID& record) {
  const RecordRow* row = rowIn(model_.app().storeSnapshot(), record);
  if (!present(row)) return std::nullopt;
  const Path folder = row->folder();
  LibraryPlayer& player = model_.app().player();
  // When the player holds another record the image gets second 0, which still puts it on the time
  // line rather than among those added later.
  const double time = player.loadedRecordID() == record ? player.position() : 0;

  auto ownHold = holdUnlessOpen(record, folder);
  const auto release = [&] {
    if (ownHold && ownHold->release) ownHold->release();
  };
  RecordImages::Addition addition;
  addition.kind = Image::Kind::attendees;
  addition.time = time;
  addition.createdAt = host_.now();
  // The counts start at 0 and are written once the reading is over, by `addAttendees` or
  // `countScreenshot`. A superseded reading leaves them at 0.
  addition.namesRead = 0;
  addition.namesAdded = 0;
  const auto added = RecordImages::add(bytes, addition, folder, base::UUID::random());
  if (!added) {
    release();
    if (std::holds_alternative<RecordImages::FileFailed>(added.error())) screenshotNotStored(bytes.size());
    return std::nullopt;
  }
  const bool entered =
      model_.openRecord().changeDetails(record, [&](RecordingDetails& details) { details.images.push_back(*added); });
  // The hold is released only after this clean-up, which still works in the folder.
  if (!entered) (void)RecordImages::remove(*added, folder);
  release();
  if (!entered) {
    screenshotNotStored(bytes.size());
    return std::nullopt;
  }
  model_.app().environment().log->info(LogCategories::storage, "images.kept", {{"kind", LogValue::token("attendees")}});
  // The bytes are kept in memory because undo deletes the file and redo has to store the same
  // image again.
  return KeptScreenshot{*added, base::Bytes(bytes.begin(), bytes.end())};
}

void LibraryMedia::finishScreenshot(const std::vector<std::string>& names, const base::UUID& record,
                                    std::optional<KeptScreenshot> kept) {
  const AppEnvironment& environment = model_.app().environment();
  // A screenshot that was kept stays in the record here, with both counts at 0.
  if (names.empty()) {
    environment.log->error(LogCategories::naming, ErrorCode::attendeesScreenshotUnreadable);
    environment.record(LibraryUsageEvents::errorShown(ErrorCode::attendeesScreenshotUnreadable));
    return showScreenshot(LibraryScreenshot{LibraryScreenshot::NothingFound{}});
  }
  // The row is looked up again because the record may have gone while the text was being read. The
  // details come from its folder, so this does not need the record to be the open one.
  const RecordRow* row = rowIn(model_.app().storeSnapshot(), record);
  const auto details = present(row) ? DetailsStore::read(row->folder()) : std::nullopt;
  if (!details) return showScreenshot(LibraryScreenshot{LibraryScreenshot::NothingFound{}});

  // Names the record knows already: its present attendees, the named voices of the open
  // transcript, and the person's own name.
  std::set<std::string> known;
  for (const auto& attendee : details->presentAttendees()) known.insert(Attendees::key(attendee.name));
  // The naming context belongs to the selected record, so its voices count only when that is the
  // record the screenshot was meant for.
  if (*model_.openRecord().selection == record && model_.naming().context())
    for (const auto& [voice, name] : model_.naming().context()->transcript.presentNames())
      known.insert(Attendees::key(name));
  if (const auto own = Attendees::key(host_.settings().transcription().userName()); !own.empty()) known.insert(own);

  std::vector<std::string> fresh;
  // Inserting the key is also the test for a known name, so a name that appears twice in one
  // screenshot is taken once. For the names A, B, A with B already known, `read` is 3, `fresh`
  // holds one A and `skipped` is 2.
  for (const auto& name : names)
    if (known.insert(Attendees::key(name)).second) fresh.push_back(name);
  const auto read = std::int64_t(names.size());
  const auto skipped = read - std::int64_t(fresh.size());

  const auto ids = addAttendees(fresh, record, kept, read);
  // `addAttendees` writes the counts along with the new names, so when it added none they are
  // written separately, without an undo step.
  if (ids.empty() && kept) countScreenshot(record, kept->row.id, read, 0);
  const auto added = std::int64_t(ids.size());
  environment.log->info(LogCategories::naming, "attendees.screenshot_read",
                        {{"found", LogValue::count(read)}, {"added", LogValue::count(added)}});
  if (added > 0)
    environment.record(MeetingUsageEvents::attendeesAdded(AttendeeMethod::screenshot, added, AttendeePlace::library));
  showScreenshot(LibraryScreenshot{LibraryScreenshot::Added{added, skipped}});
}

std::vector<base::UUID> LibraryMedia::addAttendees(const std::vector<std::string>& fresh, const base::UUID& record,
                                                   std::optional<KeptScreenshot> kept, std::int64_t read) {
  // With no new names there is no write and no undo step, which would have nothing to take back.
  if (fresh.empty()) return {};
  const Timestamp moment = host_.now();
  std::vector<base::UUID> ids;
  // The ids are made outside the change so that the attendees written and the undo step share
  // them; `ids[i]` belongs to `fresh[i]`.
  for (std::size_t i = 0; i < fresh.size(); ++i) ids.push_back(base::UUID::random());
  const auto added = std::int64_t(fresh.size());
  const bool written = model_.openRecord().changeDetails(record, [&](RecordingDetails& details) {
    for (std::size_t i = 0; i < fresh.size(); ++i) details.addAttendee(fresh[i], ids[i], moment);
    details.updatedAt = moment;
    if (!kept) return;
    const auto image = std::ranges::find(details.images, kept->row.id, &Image::id);
    // The image may have been removed while its text was read. The attendees are added all the
    // same, only without counts.
    if (image == details.images.end()) return;
    image->namesRead = read;
    image->namesAdded = added;
  });
  if (!written) return {};
  if (kept) {
    // The copy the undo step keeps carries the counts too, for a redo to write them back.
    kept->row.namesRead = read;
    kept->row.namesAdded = added;
  }
  // The list of marks starts empty: those placed for these attendees later are collected when undo
  // removes them.
  registerAttendees(ids, {}, record, true, std::move(kept));
  return ids;
}

void LibraryMedia::countScreenshot(const base::UUID& record, const base::UUID& image, std::int64_t read,
                                   std::int64_t added) {
  (void)model_.openRecord().changeDetails(record, [&](RecordingDetails& details) {
    const auto found = std::ranges::find(details.images, image, &Image::id);
    if (found == details.images.end()) return;
    found->namesRead = read;
    found->namesAdded = added;
  });
}

// Undo (`added` true) takes the attendees back with the marks placed for them since, and removes
// the kept screenshot; redo brings all of them back, the screenshot under its own id and file name.
void LibraryMedia::registerAttendees(std::vector<base::UUID> ids, std::vector<base::UUID> marks, base::UUID record,
                                     bool added, std::optional<KeptScreenshot> kept) {
  model_.registerUndo(model_.undoActionName(LibraryUndoAction::addAttendees),
                      [ids = std::move(ids), marks = std::move(marks), record, added, kept = std::move(kept)](
                          LibraryModel& model) { model.media().stepAttendees(ids, marks, record, added, kept); },
                      {record});
}

void LibraryMedia::stepAttendees(const std::vector<base::UUID>& ids, const std::vector<base::UUID>& marks,
                                 const base::UUID& record, bool added, const std::optional<KeptScreenshot>& kept) {
  // Undo or redo may come while another record is open, so the step first selects its own.
  if (*model_.openRecord().selection != record) model_.openRecord().select(record);
  const Timestamp moment = host_.now();
  const RecordRow* row = rowIn(model_.app().storeSnapshot(), record);
  // Without a row there is no folder, and the step then changes the attendees but leaves the
  // screenshot alone.
  const std::optional<Path> folder = row ? std::optional(row->folder()) : std::nullopt;
  std::vector<base::UUID> removedMarks;
  const bool written = model_.openRecord().changeDetails(record, [&](RecordingDetails& details) {
    // Starting from an empty list means that running this change again would not list the same
    // marks twice.
    removedMarks.clear();
    if (added) {
      for (const auto& id : ids)
        std::ranges::copy(details.removeAttendee(id, moment), std::back_inserter(removedMarks));
      if (kept && folder) {
        (void)RecordImages::remove(kept->row, *folder);
        std::erase_if(details.images, [&](const Image& image) { return image.id == kept->row.id; });
      }
      return;
    }
    for (const auto& id : ids) details.restoreAttendee(id, marks, moment);
    if (kept && folder) {
      // The image returns with its first creation time and counts rather than those of the redo;
      // one without a time returns at second 0.
      RecordImages::Addition addition{Image::Kind::attendees,
                                      kept->row.time ? std::optional(kept->row.time->value) : 0.0, kept->row.createdAt,
                                      kept->row.namesRead, kept->row.namesAdded};
      // If the file cannot be stored again, the attendees still come back, without an image entry.
      if (auto back = RecordImages::add(kept->data, addition, *folder, kept->row.id)) details.images.push_back(*back);
    }
  });
  // A failed write registers no reverse step and leaves the status line as it is.
  if (!written) return;
  // The shown outcome no longer holds after the step, so it is cleared, and the new number makes
  // its timer do nothing.
  ++screenshotShown_;
  screenshot.set(LibraryScreenshot{});
  // The reverse step carries the marks undo has just removed. If undo removes marks m1 and m2,
  // redo is registered with both and puts them back; the undo registered after that starts with an
  // empty list, since redo removes none.
  registerAttendees(ids, removedMarks, record, !added, kept);
}

void LibraryMedia::undoScreenshot() {
  // An outcome that only skipped known names has a count of 0 and registered no undo step, so
  // there is nothing to undo for it.
  const auto* shown = std::get_if<LibraryScreenshot::Added>(&screenshot->value);
  if (shown && shown->count >= 1 && model_.undoManager().canUndo()) model_.undoManager().undo();
}

void LibraryMedia::screenshotNotStored(std::size_t bytes) {
  model_.app().environment().log->error(LogCategories::storage, ErrorCode::detailsScreenshotWriteFailed,
                                        {{"bytes", LogValue::bytes(std::int64_t(bytes))}});
  model_.app().environment().record(LibraryUsageEvents::errorShown(ErrorCode::detailsScreenshotWriteFailed));
  // Unlike the status line this flag has no timer here; `readScreenshot` lowers it when the next
  // reading begins.
  screenshotNotKept.set(true);
}

// Shows an outcome and lets it disappear after `screenshotLingers`, unless something else took its
// place in the meantime.
void LibraryMedia::showScreenshot(LibraryScreenshot state) {
  screenshot.set(state);
  const std::uint64_t shown = ++screenshotShown_;
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  model_.app().later(screenshotLingers, [weak, shown, state] {
    auto model = weak.lock();
    // The number alone is not enough: a drag over the window replaces the state without raising
    // it. Comparing the state as well keeps an old timer from clearing the hover hint.
    if (model && model->media().screenshotShown_ == shown && *model->media().screenshot == state)
      model->media().screenshot.set(LibraryScreenshot{});
  });
}

// With `keep` false the image's own counts stay as they are, and undoing the new attendees does
// not remove it. The reading still ends an earlier one, just as a dropped screenshot does.
void LibraryMedia::readNames(const base::UUID& imageID) {
  const auto file = imageURL(imageID);
  if (!file) return;
  auto image = DroppedImage::fromFile(*file);
  if (!image) return;
  readScreenshot(std::move(image->data), false);
}

}  // namespace tallowmere
