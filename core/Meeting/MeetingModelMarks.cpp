// The speaker marks of the meeting model: the speaking click, clearing, seeding, undo of the
// confirmation line, and what the window shows about marks.

#include <algorithm>
#include <set>

#include "core/Formats/Attendees.hpp"
#include "core/Formats/SavedVoices.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Naming/MarkSampling.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using marlowgate::LogValue;

// The level is worked out from the marks at every call and stored nowhere, so calling this before
// and after an edit gives the two levels that `mark` compares.
int levelOf(const RecordingDetails& details, const base::UUID& attendeeID) {
  return MarkSampling::levelOf(details.marksOf(attendeeID));
}

marlowgate::LogToken changeKind(RecordingDetails::Mark::DeletedReason reason) {
  using Reason = RecordingDetails::Mark::DeletedReason;
  // There is no default case, so a compiler that checks enum switches can point out a reason added
  // later. The return below the switch only serves a value outside the listed ones.
  switch (reason) {
    case Reason::undone:
      return marlowgate::LogToken("undone");
    case Reason::removed:
      return marlowgate::LogToken("removed");
    case Reason::reassigned:
      return marlowgate::LogToken("reassigned");
    case Reason::attendeeRemoved:
      return marlowgate::LogToken("attendee_removed");
    case Reason::cleared:
      return marlowgate::LogToken("cleared");
  }
  return marlowgate::LogToken("undone");
}

}  // namespace

void MeetingModel::mark(const base::UUID& attendeeID) {
  // While either flag is set, a click changes nothing: no mark, no confirmation line and no call
  // to `acted`.
  if (isPaused_ || asksForName_) return;
  const auto attendee = presentAttendee(attendeeID);
  if (!attendee) return;
  // An open rename is settled before the rows are read, so the position taken below comes from the
  // list as it stands afterwards.
  if (rename_->renaming()) (void)rename_->keepRename();
  const auto list = rows();
  const auto row = std::find_if(list.begin(), list.end(), [&](const Row& r) { return r.id == attendeeID; });
  if (row == list.end()) return;
  // The position is taken before `resort`, so `held_` records where the row stood when it was
  // clicked: a click on the third row holds index 2, wherever sorting would put it.
  const std::size_t index = std::size_t(row - list.begin());
  resort();
  set(held_, std::optional<Held>(Held{attendeeID, index}));

  const double at = recording_->elapsed();
  // The levels on both sides of the edit are needed, because the outcome on the confirmation line
  // is worked out from the pair. Reading this one after `editDetails` would make the two equal.
  const int levelBefore = levelOf(details_, attendeeID);
  const base::UUID markID = base::UUID::random();
  const Timestamp moment = now();
  editDetails([&](RecordingDetails& details) {
    details.addMark(attendeeID, at, markID, moment);
    details.updatedAt = moment;
  });
  const int levelAfter = levelOf(details_, attendeeID);
  const int count = int(details_.marksOf(attendeeID).size());

  acted(false);
  // The line carries the id of the mark itself, which is how `undoMark` finds the mark to delete.
  // The count was read after the edit, so it includes the new mark.
  show({markID, attendee->name, at, MarkSampling::outcome(levelBefore, levelAfter), count, Confirmation::Heard{}, {}});
  environment_.log->event(LogCategories::naming, LogEvent::namingMarkMade,
                          {{"level", LogValue::count(levelAfter)}, {"count", LogValue::count(count)}});
  environment_.record(MeetingUsageEvents::markMade(levelAfter));
}

void MeetingModel::clearMarks(const base::UUID& attendeeID) {
  const auto attendee = presentAttendee(attendeeID);
  if (!attendee) return;
  const Timestamp moment = now();
  std::vector<base::UUID> cleared;
  // The ids of the cleared marks travel with the confirmation line, and `undoMark` hands the same
  // list to `restoreMarks`.
  editDetails([&](RecordingDetails& details) { cleared = details.clearMarks(attendeeID, moment); });
  acted(false);
  resort();
  // An attendee without marks to clear gets no confirmation line and no log entry, though the call
  // has by now counted as an action and sorted the rows.
  if (cleared.empty()) return;
  const auto list = rows();
  const auto row = std::find_if(list.begin(), list.end(), [&](const Row& r) { return r.id == attendeeID; });
  // Unlike in `mark`, the position is read after sorting, so the row is held at its new place.
  if (row != list.end()) set(held_, std::optional<Held>(Held{attendeeID, std::size_t(row - list.begin())}));
  show({base::UUID::random(), attendee->name, 0, MarkSampling::AlreadySampled{}, 0, Confirmation::Cleared{}, cleared});
  changed(Mark::DeletedReason::cleared);
}

// Seeds are matched to present attendees by exact name, and a name nobody bears is skipped. Two
// seeds with the same name add two marks to the same attendee, the first one found. Nothing is
// confirmed, logged or counted as an action here.
void MeetingModel::seedMarks(const std::vector<Seed>& seeds) {
  const Timestamp moment = now();
  for (const Seed& seed : seeds) {
    const auto attendees = details_.presentAttendees();
    const auto attendee = std::find_if(attendees.begin(), attendees.end(),
                                       [&](const RecordingDetails::Attendee& a) { return a.name == seed.name; });
    if (attendee == attendees.end()) continue;
    editDetails([&](RecordingDetails& details) {
      details.addMark(attendee->id, seed.at, base::UUID::random(), moment);
      details.updatedAt = moment;
    });
  }
  resort();
}

void MeetingModel::undoMark() {
  // The undo is open only while the line is still shown; once it has faded, the call does nothing.
  if (!confirmation_ || confirmationFaded_) return;
  // Works on a copy, since the steps below may replace `confirmation_` while the visitor is still
  // reading the line's kind and its cleared ids.
  const Confirmation line = *confirmation_;
  const Timestamp moment = now();
  // Each branch is compiled only for its own kind, so `kind.imageID` or `kind.attendeeID` need
  // exist only in the kinds that use it.
  std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Confirmation::Heard>) {
          editDetails([&](RecordingDetails& details) {
            // The mark may have been deleted in another way since the line appeared. In that case
            // its recorded reason and `updatedAt` are left alone.
            const bool present = std::any_of(details.marks.begin(), details.marks.end(), [&](const Mark& mark) {
              return mark.id == line.markID && mark.isPresent();
            });
            if (!present) return;
            details.deleteMark(line.markID, Mark::DeletedReason::undone, moment);
            details.updatedAt = moment;
          });
          acted(false);
          changed(Mark::DeletedReason::undone);
        } else if constexpr (std::is_same_v<Kind, Confirmation::Cleared>) {
          editDetails([&](RecordingDetails& details) { details.restoreMarks(line.cleared, moment); });
          acted(false);
          // Bringing cleared marks back is logged as `undone` too: the token names what the person
          // did, not whether marks came or went.
          changed(Mark::DeletedReason::undone);
        } else if constexpr (std::is_same_v<Kind, Confirmation::Removed>) {
          editDetails(
              [&](RecordingDetails& details) { details.restoreAttendee(kind.attendeeID, line.cleared, moment); });
          acted(false);
          changed(Mark::DeletedReason::undone);
        } else if constexpr (std::is_same_v<Kind, Confirmation::ScreenshotKept>) {
          screenshots_->removeScreenshot(kind.imageID);
          acted(false);
        } else if constexpr (std::is_same_v<Kind, Confirmation::ScreenshotRemoved>) {
          screenshots_->restoreRemovedScreenshot();
          acted(false);
        }
        // A failed screenshot has nothing to take back: the line stays.
      },
      line.kind);
}

void MeetingModel::changed(Mark::DeletedReason reason) {
  // The reason goes into the log entry alone; the usage event is recorded without it.
  environment_.log->event(LogCategories::naming, LogEvent::namingMarkChanged,
                          {{"kind", LogValue::token(changeKind(reason))}});
  environment_.record(MeetingUsageEvents::markChanged());
}

// The first condition that holds wins, so the order matters: a paused meeting gives `paused` even
// when somebody has no marks yet.
MeetingModel::Hint MeetingModel::hint() const {
  const auto list = rows();
  // `any_of` is false for an empty list, so without this check a meeting with no attendees would
  // end up at `everyoneWellSampled`.
  if (list.empty()) return Hint::none;
  if (isPaused_) return Hint::paused;
  if (std::any_of(list.begin(), list.end(), [](const Row& row) { return !row.hasMarks(); }))
    return Hint::clickWhileSpeaking;
  if (std::any_of(list.begin(), list.end(), [](const Row& row) { return row.level < MarkSampling::cap; }))
    return Hint::everyoneHeard;
  return Hint::everyoneWellSampled;
}

std::optional<MeetingModel::Summary> MeetingModel::summary() const {
  const auto list = rows();
  if (list.empty()) return std::nullopt;
  // Starts from the best case, and each row can only worsen it. Three marked rows, one of them
  // below the cap, give a total of 3, `notHeard` 0 and `wellSampled` false.
  Summary summary{int(list.size()), 0, true};
  for (const Row& row : list) {
    if (!row.hasMarks()) ++summary.notHeard;
    if (row.level < MarkSampling::cap) summary.wellSampled = false;
  }
  return summary;
}

std::vector<MeetingModel::Row> MeetingModel::reassignTargets(const base::UUID& attendeeID) const {
  std::vector<Row> targets;
  // The rows belong to this call, so moving them out leaves the model's own data untouched. The
  // order of `rows()` is kept.
  for (Row& row : rows())
    if (row.id != attendeeID) targets.push_back(std::move(row));
  return targets;
}

std::vector<std::string> MeetingModel::unmarkedToAskAbout() const {
  std::set<std::string> saved;
  // Names are compared by their `Attendees::key`, not as written; the list returned still holds
  // them as the rows spell them.
  for (const std::string& name : environment_.savedVoices->names()) saved.insert(Attendees::key(name));
  std::vector<std::string> names;
  for (const Row& row : rows())
    if (!row.hasMarks() && !saved.contains(Attendees::key(row.name))) names.push_back(row.name);
  return names;
}

}  // namespace tallowmere
