#pragma once

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class MeetingModel;
}  // namespace tallowmere

namespace tallowmere::app {

class Announcer;

// What every view of the meeting window is drawn with: the running meeting, the program's words,
// the look, and where announcements go.
struct MeetingViewContext {
  MeetingModel& meeting;
  const L10n::Strings& strings;
  Appearance appearance;
  Announcer& announcer;
};

}  // namespace tallowmere::app
