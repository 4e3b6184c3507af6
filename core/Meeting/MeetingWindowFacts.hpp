#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Meeting/MeetingModel.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere::L10n {
class Strings;
}

// What the meeting window shows, decided from the meeting model without a widget: the heights of
// its blocks, which confirmation shows where and in which words, the section summaries, the
// finishing steps and the lines under the title and in the footer. Pure.
namespace tallowmere::MeetingWindowFacts {

using Confirmation = MeetingConfirmation;
using Row = MeetingModel::Row;

// ---- heights (points)
inline constexpr double listFloor = 80;
// The attendee list's viewport: never taller than its content, never shorter than the floor unless
// the content is, otherwise what the cap leaves beside the blocks above and below it.
double listHeight(bool attendeesOpen, double listContent, double heightCap, double aboveList, double belowList);
double contentHeight(double aboveList, double listHeight, double belowList);

// ---- confirmations
enum class LinePlace { attendees, screenshots };
// Where a confirmation of this kind is shown: marks, clearings and removals by the attendees,
// screenshot kinds by the screenshots.
LinePlace placeOf(const Confirmation& line);
// The shown confirmation of that place: present, not faded, of a kind that belongs there.
std::optional<Confirmation> line(const MeetingModel& meeting, LinePlace place);
bool canUndo(const Confirmation& line);
std::string text(const L10n::Strings& strings, const Confirmation& line);
// What a screen reader hears when a confirmation appears; only an undoable one says it can be undone.
std::string announcement(const L10n::Strings& strings, const Confirmation& line);

// ---- the hint slot under the entry field
enum class HintShown { nothing, confirmation, clickWhileSpeaking, everyoneHeard, everyoneWellSampled };
HintShown hintShown(const MeetingModel& meeting, bool paused);

// ---- the section headings
std::string attendeesSummary(const L10n::Strings& strings, const std::vector<Row>& rows, bool asksForName);
bool attendeesSummaryIsRed(const std::vector<Row>& rows, bool asksForName);
std::string screenshotsSummary(const L10n::Strings& strings, bool canScreenshot, int kept);
std::string sectionValue(const L10n::Strings& strings, bool open, const std::string& summary);

// ---- the title line and the window's title
// The meeting title trimmed of spaces (not of line breaks); the window's own name when blank.
std::string windowTitle(const L10n::Strings& strings, const MeetingModel* meeting);
// The title field asks for a title: finishing began and there is none yet.
bool needsTitle(const MeetingModel& meeting);
std::string clockLine(const L10n::Strings& strings, double elapsed, bool paused);
std::string dateLine(const L10n::Strings& strings, const MeetingModel& meeting, double elapsed);

// ---- finishing
// What the finish button (and Return in the title field) does now.
enum class FinishStep { begin, finish, nothing };
FinishStep finishStep(const MeetingModel& meeting);
// The finish button's three looks.
enum class FinishLook { stop, transcribeDisabled, finish };
FinishLook finishLook(const MeetingModel& meeting);
std::string engineLine(const L10n::Strings& strings, TranscriptionEngine engine, bool asksForName, double elapsed);

// ---- lists
// The highlight after an arrow key in a list of `count` (Down is +1, Up is -1), wrapping round.
int movedHighlight(int highlighted, int step, int count);

}  // namespace tallowmere::MeetingWindowFacts
