/*
 * Turns the state of the meeting model, with a few values from the caller, into sizes, choices and
 * localized words, keeping nothing between calls. `placeOf` assigns a confirmation to its section,
 * `line` filters by that, and `hintShown` builds on `line`, so an attendee confirmation goes
 * before a hint. `canUndo` decides whether the announcement offers an undo. `asksForName` runs
 * through much of the rest: it switches the summary, the lines and the finish button from
 * recording to finishing.
 */
#include "core/Meeting/MeetingWindowFacts.hpp"

#include <algorithm>

#include "base/Text.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::MeetingWindowFacts {
namespace {

using A = L10n::Argument;
using Kind = Confirmation::Kind;

template <typename T>
bool is(const Confirmation& line) {
  return std::holds_alternative<T>(line.kind);
}

}  // namespace

// With a cap of 600 and blocks of 300 and 250, 50 is left, so the floor of 80 applies: content of
// 200 gets 80, content of 60 gets 60. With a cap of 900, 350 is left and content of 200 is shown
// whole. The floor can therefore push the total past the cap.
double listHeight(bool attendeesOpen, double listContent, double heightCap, double aboveList, double belowList) {
  if (!attendeesOpen) return 0;
  return std::min(listContent, std::max(listFloor, heightCap - aboveList - belowList));
}

// At least 1, even when all the blocks measure zero.
double contentHeight(double aboveList, double listHeight, double belowList) {
  return std::max(1.0, aboveList + listHeight + belowList);
}

// Only the screenshot kinds are named; any other kind, a newly added one included, goes to the
// attendees.
LinePlace placeOf(const Confirmation& line) {
  const bool screenshot = is<Confirmation::ScreenshotKept>(line) || is<Confirmation::ScreenshotRemoved>(line) ||
                          is<Confirmation::ScreenshotFailed>(line);
  return screenshot ? LinePlace::screenshots : LinePlace::attendees;
}

std::optional<Confirmation> line(const MeetingModel& meeting, LinePlace place) {
  const auto& shown = meeting.confirmation();
  if (!shown || meeting.confirmationFaded() || placeOf(*shown) != place) return std::nullopt;
  return shown;
}

// A failed screenshot changed nothing, so there is nothing to undo. A new kind counts as undoable
// unless it is excluded here.
bool canUndo(const Confirmation& line) { return !is<Confirmation::ScreenshotFailed>(line); }

std::string text(const L10n::Strings& strings, const Confirmation& line) {
  const auto time = ElapsedClock::panel(line.time);
  // The kind only picks the sentence; name, time and count come from the line itself. The last
  // branch is meant for `ScreenshotFailed`, but a new kind without a branch of its own would
  // compile and get those words too.
  return std::visit(
      [&](const auto& kind) -> std::string {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Confirmation::Removed>)
          return strings.fill(L10n::confirmRemovedFormat, {A::text("name", line.name)});
        else if constexpr (std::is_same_v<K, Confirmation::ScreenshotKept>)
          return strings.fill(L10n::screenshotLineFormat, {A::text("time", time)});
        else if constexpr (std::is_same_v<K, Confirmation::ScreenshotRemoved>)
          return strings.fill(L10n::screenshotRemovedFormat, {A::text("time", time)});
        else if constexpr (std::is_same_v<K, Confirmation::Heard>)
          return L10n::heardLine(strings, line.name, line.count, line.outcome);
        else if constexpr (std::is_same_v<K, Confirmation::Cleared>)
          return strings.fill(L10n::confirmClearedFormat, {A::text("name", line.name)});
        else
          return strings.words(L10n::meetingScreenshotFailed);
      },
      line.kind);
}

std::string announcement(const L10n::Strings& strings, const Confirmation& line) {
  auto words = text(strings, line);
  if (canUndo(line)) words += " " + strings.words(L10n::undoAvailable);
  return words;
}

// The order is the priority: a confirmation shows even while paused or finishing, and a hint only
// when neither holds.
HintShown hintShown(const MeetingModel& meeting, bool paused) {
  if (line(meeting, LinePlace::attendees)) return HintShown::confirmation;
  if (paused || meeting.asksForName()) return HintShown::nothing;
  switch (meeting.hint()) {
    case MeetingModel::Hint::clickWhileSpeaking:
      return HintShown::clickWhileSpeaking;
    case MeetingModel::Hint::everyoneHeard:
      return HintShown::everyoneHeard;
    case MeetingModel::Hint::everyoneWellSampled:
      return HintShown::everyoneWellSampled;
    case MeetingModel::Hint::none:
    case MeetingModel::Hint::paused:
      return HintShown::nothing;
  }
  return HintShown::nothing;
}

// Anyone without marks decides the detail: of three rows with one unheard, it gives a count of 1.
// Only when all have marks do the levels matter: 3, 3 and 2 read as everyone heard, 3, 3 and 3 as
// well sampled.
std::string attendeesSummary(const L10n::Strings& strings, const std::vector<Row>& rows, bool asksForName) {
  if (rows.empty()) return strings.words(L10n::summaryNone);
  const auto notHeard = std::count_if(rows.begin(), rows.end(), [](const Row& row) { return !row.hasMarks(); });
  std::string detail;
  if (notHeard > 0) {
    detail = strings.fill(asksForName ? L10n::summaryNotHeardFormat : L10n::summaryNotYetHeardFormat,
                          {A::count("count", notHeard)});
  } else {
    const bool wellSampled = std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.level >= 3; });
    detail = strings.words(wellSampled ? L10n::summaryWellSampled : L10n::summaryEveryoneHeard);
  }
  return L10n::summary(strings, std::int64_t(rows.size()), detail);
}

// Red only while finishing. An empty list is not red, as `any_of` finds nothing in it.
bool attendeesSummaryIsRed(const std::vector<Row>& rows, bool asksForName) {
  return asksForName && std::any_of(rows.begin(), rows.end(), [](const Row& row) { return !row.hasMarks(); });
}

std::string screenshotsSummary(const L10n::Strings& strings, bool canScreenshot, int kept) {
  // Checked first, so the section reads as off even when screenshots were kept earlier.
  if (!canScreenshot) return strings.words(L10n::summaryOff);
  if (kept > 0) return strings.fill(L10n::screenshotKeptFormat, {A::count("count", kept)});
  return strings.words(L10n::summaryNone);
}

std::string sectionValue(const L10n::Strings& strings, bool open, const std::string& summary) {
  return strings.fill(open ? L10n::meetingSectionOpenFormat : L10n::meetingSectionFoldedFormat,
                      {A::text("section", summary)});
}

// `meeting` may be null; the window then has its own name, as with a title of only spaces and
// tabs.
std::string windowTitle(const L10n::Strings& strings, const MeetingModel* meeting) {
  // Trimmed of spaces and tabs only: a title's line breaks stay part of it.
  const auto title = meeting ? std::string(base::trimmed(meeting->title(), base::blanks)) : std::string();
  return title.empty() ? strings.words(L10n::meetingWindowTitle) : title;
}

bool needsTitle(const MeetingModel& meeting) { return meeting.asksForName() && !meeting.hasTitle(); }

std::string clockLine(const L10n::Strings& strings, double elapsed, bool paused) {
  return strings.fill(paused ? L10n::statePausedFormat : L10n::stateRecordingFormat,
                      {A::text("time", ElapsedClock::panel(elapsed))});
}

std::string dateLine(const L10n::Strings& strings, const MeetingModel& meeting, double elapsed) {
  const auto start = DisplayFormats::recordingStart(meeting.startedAt(), strings.locale());
  // The length joins the start only once finishing has begun.
  if (!meeting.asksForName()) return start;
  return strings.fill(
      L10n::meetingDateLineFormat,
      {A::text("date", start), A::text("time", DisplayFormats::shortLength(elapsed, strings.locale()))});
}

// Has to agree with `finishLook`, which tests the same two conditions: `begin` goes with `stop`,
// `finish` with `finish`, and `nothing` with `transcribeDisabled`.
FinishStep finishStep(const MeetingModel& meeting) {
  if (!meeting.asksForName()) return FinishStep::begin;
  return meeting.hasTitle() ? FinishStep::finish : FinishStep::nothing;
}

FinishLook finishLook(const MeetingModel& meeting) {
  if (!meeting.asksForName()) return FinishLook::stop;
  return meeting.hasTitle() ? FinishLook::finish : FinishLook::transcribeDisabled;
}

std::string engineLine(const L10n::Strings& strings, TranscriptionEngine engine, bool asksForName, double elapsed) {
  // Any engine other than `openAI` is described as running on this computer.
  auto words = strings.words(engine == TranscriptionEngine::openAI ? L10n::engineOpenAI : L10n::engineOnThisComputer);
  if (!asksForName) return words;
  return strings.fill(
      L10n::engineLineFormat,
      {A::text("length", DisplayFormats::shortLength(elapsed, strings.locale())), A::text("engine", std::move(words))});
}

// In C++ the remainder of a negative number is negative, hence the added `count` and second
// remainder. In a list of 5, Up from 0 gives -1, then 4; Down from 4 gives 5, then 0. An empty
// list returns 0 before anything is divided by its count.
int movedHighlight(int highlighted, int step, int count) {
  if (count <= 0) return 0;
  return ((highlighted + step) % count + count) % count;
}

}  // namespace tallowmere::MeetingWindowFacts
