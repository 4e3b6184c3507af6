#pragma once

#include <optional>
#include <string>

#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
struct OpenRecord;
}  // namespace tallowmere

// What the video pane, its tiles and the video window say and follow, worked out from the open
// record alone, so the widgets only draw it.
namespace tallowmere::app::VideoTexts {

// The video's details exist and it was not removed.
bool present(const OpenRecord& open, RecordedVideo video);
// Where the video's own time 0 lies; 0 without its details.
double startedAt(const OpenRecord& open, RecordedVideo video);
// The video's start, when it was on from the recording's start: a playhead before it shows it.
std::optional<double> onAtStartFrom(const OpenRecord& open, RecordedVideo video);
// Whether the video shows nothing at that second; a video without details is never off.
bool isOff(const OpenRecord& open, RecordedVideo video, double second);

// The one line of words a tile shows over its movie, and its identifier.
struct Line {
  std::string words;
  std::string identifier;
  bool operator==(const Line&) const = default;
};
// Missing: where the recording is when the library knows it, else that it is missing. A movie
// here: the refused still over the screen, else the off line. A small tile shows none.
std::optional<Line> tileLine(const L10n::Strings& strings, RecordedVideo video, bool small, bool missing,
                             const std::optional<RecordingPlace>& place, bool stillRefused, bool off);

// The pane's accessible name: the screen's while there is one.
std::string paneName(const L10n::Strings& strings, const OpenRecord& open);
std::string openWindowWords(const L10n::Strings& strings, RecordedVideo video);
// The video window's title, the record's title (or the untitled words) filled in once.
std::string windowTitle(const L10n::Strings& strings, const OpenRecord& open, RecordedVideo video);
// The start mark's words and its tooltip, for a first picture at that time.
std::string stillMark(const L10n::Strings& strings, double firstImageTime);
std::string stillLabel(const L10n::Strings& strings, double firstImageTime);

}  // namespace tallowmere::app::VideoTexts
