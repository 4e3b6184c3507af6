/*
 * Holds the meeting window's state and turns its actions into edits of the recording. A change
 * goes through `editDetails`, which edits the recording and then refreshes the copy in `details_`
 * that rows, names and title are read from. Actions on attendees then call `acted` to settle an
 * open rename and the old confirmation line, and `resort` to release a held row. `show` comes last
 * in a removal, because `acted(false)` clears the line.
 */
#include "core/Meeting/MeetingModel.hpp"

#include <unicode/uloc.h>

#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Formats/SavedVoices.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Meeting/MeetingParticipantList.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/MeetingText.hpp"
#include "core/Naming/MarkSampling.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

// The present marks of one attendee in stored order.
std::vector<RecordingDetails::Mark> storedMarksOf(const RecordingDetails& details, const base::UUID& attendeeID) {
  std::vector<RecordingDetails::Mark> marks;
  for (const auto& mark : details.marks)
    if (mark.isPresent() && mark.attendeeID == attendeeID) marks.push_back(mark);
  return marks;
}

}  // namespace

std::shared_ptr<MeetingModel> MeetingModel::make(std::shared_ptr<MeetingRecording> recording,
                                                 AppEnvironment environment, std::vector<std::string> earlierNames,
                                                 std::vector<std::string> peopleNames,
                                                 std::function<TranscriptionEngine()> engine, Runtime runtime) {
  // The constructor is private, which rules out `make_shared`. The model must be owned by a
  // `shared_ptr` all the same, since `show` and the parts rely on `weak_from_this`.
  return std::shared_ptr<MeetingModel>(new MeetingModel(std::move(recording), std::move(environment),
                                                        std::move(earlierNames), std::move(peopleNames),
                                                        std::move(engine), std::move(runtime)));
}

MeetingModel::MeetingModel(std::shared_ptr<MeetingRecording> recording, AppEnvironment environment,
                           std::vector<std::string> earlierNames, std::vector<std::string> peopleNames,
                           std::function<TranscriptionEngine()> engine, Runtime runtime)
    : recording_(std::move(recording)),
      environment_(std::move(environment)),
      engine_(std::move(engine)),
      runtime_(std::move(runtime)),
      changes_(*runtime_.mainQueue),
      earlierNames_(std::move(earlierNames)),
      peopleNames_(std::move(peopleNames)),
      details_(recording_->currentDetails()) {
  // The base is private, so this conversion works only inside the class. The parts are made in the
  // body, once the state they reach through the host is initialized; `resort` follows because a
  // recording may already have enough attendees for the find field.
  MeetingPartHost& host = *this;
  screenshots_ = std::make_unique<MeetingScreenshots>(*this, host);
  participantList_ = std::make_unique<MeetingParticipantList>(*this, host);
  rename_ = std::make_unique<MeetingRename>(*this, host);
  resort();
}

MeetingModel::~MeetingModel() {
  if (lineTimer_) lineTimer_->cancel();
}

// ---- plumbing ----

Timestamp MeetingModel::now() const { return Timestamp::inLocalZone(environment_.clock->wallTime()); }

void MeetingModel::editDetails(const std::function<void(RecordingDetails&)>& change) {
  // Callers count on the change having run when this returns: `removeAttendee` reads
  // `removedMarks` straight afterwards.
  recording_->edit(change);
  refreshDetails();
}

void MeetingModel::refreshDetails() { set(details_, recording_->currentDetails()); }

// Returns a copy, not a pointer into `details_`, because `removeAttendee` still needs the name
// after the edit has refreshed the details.
std::optional<RecordingDetails::Attendee> MeetingModel::presentAttendee(const base::UUID& id) const {
  for (const auto& attendee : details_.attendees)
    if (attendee.isPresent() && attendee.id == id) return attendee;
  return std::nullopt;
}

std::vector<std::string> MeetingModel::presentNames() const {
  std::vector<std::string> names;
  for (const auto& attendee : details_.presentAttendees()) names.push_back(attendee.name);
  return names;
}

void MeetingModel::log(marlowgate::LogLevel level, marlowgate::LogCategory category, marlowgate::LogCode code,
                       const marlowgate::LogValues& values) const {
  environment_.log->record(level, category, code, values);
}

// ---- setters ----

void MeetingModel::setPaused(bool paused) { set(isPaused_, paused); }
void MeetingModel::setAsksForName(bool asks) { set(asksForName_, asks); }
void MeetingModel::setFindText(std::string text) { set(findText_, std::move(text)); }

// ---- derived ----

bool MeetingModel::hasTitle() const { return !MeetingText::trimmed(details_.title).empty(); }

std::string MeetingModel::settingsName() const {
  return Attendees::clean(environment_.settings.transcription().userName());
}

std::string MeetingModel::userName() const {
  std::string name = settingsName();
  return name.empty() ? "Me" : name;
}

std::vector<MeetingModel::Row> MeetingModel::rows() const {
  const auto attendees = details_.presentAttendees();
  std::vector<Attendees::ListEntry> entries;
  for (const auto& attendee : attendees)
    entries.push_back({attendee.name, storedMarksOf(details_, attendee.id).size()});
  std::vector<Row> list;
  // The positions index `entries`, which was filled one for one from `attendees`, so they are
  // valid for both. Skipping an attendee in the loop above would pair rows with the wrong people.
  for (std::size_t position : Attendees::listOrder(entries, uloc_getDefault())) {
    const auto& attendee = attendees[position];
    Row row{attendee.id, attendee.name, storedMarksOf(details_, attendee.id), 0, participantList_->isNew(attendee.id)};
    row.level = MarkSampling::levelOf(row.marks);
    list.push_back(std::move(row));
  }
  // A held row keeps its place although its marks would sort it elsewhere. The index is limited to
  // the rows left: held at 5 in a list of four, the row is taken out and goes back at 3, the end.
  if (held_) {
    auto pinned = std::find_if(list.begin(), list.end(), [&](const Row& row) { return row.id == held_->id; });
    if (pinned != list.end()) {
      Row row = std::move(*pinned);
      list.erase(pinned);
      list.insert(list.begin() + std::ptrdiff_t(std::min(held_->index, list.size())), std::move(row));
    }
  }
  return list;
}

std::vector<MeetingModel::Row> MeetingModel::visibleRows() const {
  const std::string find = MeetingText::trimmed(findText_);
  std::vector<Row> all = rows();
  // The find text has no effect until the field is shown, so a leftover text cannot hide rows the
  // user has no way to bring back.
  if (!findShown_ || find.empty()) return all;
  std::vector<Row> found;
  for (Row& row : all)
    if (MeetingText::containsFolded(row.name, find)) found.push_back(std::move(row));
  return found;
}

std::vector<std::string> MeetingModel::suggestions(std::string_view typed) const {
  std::vector<std::string> earlier = earlierNames_;
  earlier.insert(earlier.end(), peopleNames_.begin(), peopleNames_.end());
  // Names already in the meeting, and the user's own, are not offered again.
  std::vector<std::string> excluding = presentNames();
  excluding.push_back(userName());
  return Attendees::suggestions(typed, earlier, environment_.savedVoices->names(), excluding, suggestionLimit);
}

// ---- bookkeeping ----

void MeetingModel::resort() {
  // Until this reset, `rows` keeps the held row pinned. The field is cleared without `set`, so
  // observers are notified by hand.
  held_.reset();
  changes_.notifyChanged();
  // Only ever switched on here: with eight attendees the field appears, and dropping to seven does
  // not take it away.
  if (details_.presentAttendees().size() >= findFrom) set(findShown_, true);
}

void MeetingModel::acted(bool keepLine) {
  // An open rename is kept rather than lost when the user moves on to another action.
  if (rename_->renaming()) (void)rename_->keepRename();
  if (!keepLine) {
    // Cancelled along with its line, so that no fade stays pending for a line that is gone.
    if (lineTimer_) lineTimer_->cancel();
    lineTimer_.reset();
    set(confirmation_, std::optional<Confirmation>());
    set(confirmationFaded_, false);
  }
  participantList_->settleAfterAction();
}

// ---- title and attendees ----

void MeetingModel::setTitle(const std::string& text) {
  if (text == details_.title) return;
  const Timestamp moment = now();
  editDetails([&](RecordingDetails& details) {
    // The recording is compared again inside the edit, as it may already hold this title;
    // `updatedAt` then stays as it was.
    if (details.title == text) return;
    details.title = text;
    details.updatedAt = moment;
  });
  // Keeps the confirmation line, so typing a title does not take away a pending undo.
  acted(true);
}

int MeetingModel::add(const std::vector<std::string>& names, bool tagAsNew) {
  std::vector<std::string> taken = presentNames();
  taken.push_back(userName());
  const Timestamp moment = now();
  std::set<base::UUID> added;
  for (const std::string& name : names) {
    if (Attendees::isDuplicate(name, taken)) continue;
    const base::UUID id = base::UUID::random();
    editDetails([&](RecordingDetails& details) { details.addAttendee(name, id, moment); });
    // Each added name counts as taken for the rest of the list, so "Ann" given twice is added
    // once.
    taken.push_back(name);
    added.insert(id);
  }
  // Tagged before `resort` notifies, so rows rebuilt in response already carry the new flag.
  if (tagAsNew) participantList_->tagNew(added);
  resort();
  return int(added.size());
}

int MeetingModel::addAttendees(std::string_view text, AttendeeMethod method) {
  const std::vector<std::string> names = Attendees::parse(text);
  const int added = add(names, false);
  if (added > 0) {
    // Counts the names parsed, not those added: two names of which one is already present are
    // still reported as pasted, with a count of 1. A screenshot keeps its own method however many
    // names it gave.
    const bool several = names.size() >= 2 && method != AttendeeMethod::screenshot;
    environment_.record(MeetingUsageEvents::attendeesAdded(several ? AttendeeMethod::pasted : method, added,
                                                           AttendeePlace::meetingWindow));
  }
  // Runs even when nothing was added, so a list of duplicates still clears the old line.
  acted(false);
  return added;
}

void MeetingModel::addSuggestion(const std::string& name) { addAttendees(name, AttendeeMethod::typed); }

void MeetingModel::removeAttendee(const base::UUID& attendeeID) {
  const auto attendee = presentAttendee(attendeeID);
  if (!attendee) return;
  const Timestamp moment = now();
  // The rename part hears of the removal first, because `acted` below would otherwise try to keep
  // a rename of someone already gone.
  rename_->attendeeRemoved(attendeeID);
  std::vector<base::UUID> removedMarks;
  editDetails([&](RecordingDetails& details) { removedMarks = details.removeAttendee(attendeeID, moment); });
  acted(false);
  resort();
  // Carries the attendee's id and the marks deleted with them, which is what an undo needs to
  // restore both.
  show({base::UUID::random(), attendee->name, 0, MarkSampling::AlreadySampled{}, 0, Confirmation::Removed{attendeeID},
        removedMarks});
}

void MeetingModel::windowOpened() {
  environment_.log->event(LogCategories::naming, LogEvent::namingDetailsOpened);
  environment_.record(MeetingUsageEvents::meetingDetails());
}

void MeetingModel::recordingEnded() {
  hasEnded_ = true;
  participantList_->recordingEnded();
  // Stops the pending fade only; the line itself is not cleared here.
  if (lineTimer_) lineTimer_->cancel();
}

// ---- the confirmation line ----

void MeetingModel::show(Confirmation line) {
  // Copied before `line` is moved from, since the timer below needs it.
  const base::UUID markID = line.markID;
  set(confirmation_, std::optional<Confirmation>(std::move(line)));
  set(confirmationFaded_, false);
  // Held weakly, so a waiting timer does not keep a closed meeting's model alive.
  std::weak_ptr<MeetingModel> weak = weak_from_this();
  lineTimer_ = runtime_.timers->after(lineLingers, [weak, markID] {
    if (auto model = weak.lock()) model->lineTimedOut(markID);
  });
}

void MeetingModel::lineTimedOut(const base::UUID& markID) {
  // The id guards against an older timer. If line A appears at 0 s and B replaces it at 5 s, A's
  // timer at 8 s does not match and B fades at 13 s. Fading leaves `confirmation_` in place and
  // only sets the flag.
  if (confirmation_ && confirmation_->markID == markID) set(confirmationFaded_, true);
}

}  // namespace tallowmere
