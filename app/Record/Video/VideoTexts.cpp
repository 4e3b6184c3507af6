/*
 * Works out when a movie starts, whether it is there and whether it is off at a given second, and
 * picks the words shown with it. The questions about the record go through videoFacts, which
 * brings the screen's and the camera's details into one shape, so removal and start are read the
 * same way for both. Nothing is kept between calls: the results follow from the arguments.
 */
#include "app/Record/Video/VideoTexts.hpp"

#include "core/Library/OpenRecord.hpp"
#include "core/Library/RecordingPlaceLine.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Playback/VideoPaneGeometry.hpp"

namespace tallowmere::app::VideoTexts {

namespace {

// The facts every video's details share, whichever kind it is.
struct VideoFacts {
  double startedAt = 0;
  bool onAtStart = false;
  bool removed = false;
  // One of the two pointers is set, for the kind asked about. They point into the OpenRecord given
  // to videoFacts, so the facts must not outlive it.
  const RecordingDetails::Screen* screen = nullptr;
  const RecordingDetails::Camera* camera = nullptr;
};

// Empty when the record has no details of that kind. A removed video still gives its facts, so a
// caller that cares must check removed, as present does: with a start of 4 and removed set,
// present is false while startedAt gives 4.
std::optional<VideoFacts> videoFacts(const OpenRecord& open, RecordedVideo video) {
  if (video == RecordedVideo::screen && open.screen)
    return VideoFacts{open.screen->startedAt.value, open.screen->onAtStart, open.screen->removedAt.has_value(),
                      &*open.screen, nullptr};
  if (video == RecordedVideo::camera && open.camera)
    return VideoFacts{open.camera->startedAt.value, open.camera->onAtStart, open.camera->removedAt.has_value(), nullptr,
                      &*open.camera};
  return std::nullopt;
}

}  // namespace

bool present(const OpenRecord& open, RecordedVideo video) {
  const auto facts = videoFacts(open, video);
  return facts && !facts->removed;
}

double startedAt(const OpenRecord& open, RecordedVideo video) {
  const auto facts = videoFacts(open, video);
  return facts ? facts->startedAt : 0;
}

std::optional<double> onAtStartFrom(const OpenRecord& open, RecordedVideo video) {
  const auto facts = videoFacts(open, video);
  if (!facts || !facts->onAtStart) return std::nullopt;
  return facts->startedAt;
}

bool isOff(const OpenRecord& open, RecordedVideo video, double second) {
  const auto facts = videoFacts(open, video);
  if (!facts) return false;
  // A null screen pointer here means the camera's is set, since videoFacts fills exactly one of
  // them.
  return facts->screen ? facts->screen->isOff(second) : facts->camera->isOff(second);
}

std::optional<Line> tileLine(const L10n::Strings& strings, RecordedVideo video, bool small, bool missing,
                             const std::optional<RecordingPlace>& place, bool stillRefused, bool off) {
  // The order of the checks decides which line wins: missing comes before a refused still, and a
  // refused still before off.
  if (small) return std::nullopt;
  const bool screen = video == RecordedVideo::screen;
  if (missing) {
    if (place) return Line{RecordingPlaceLine::words(strings, *place), "library.recording.state"};
    const auto key = screen ? L10n::videoMissing : L10n::cameraMissing;
    return Line{strings.words(key), std::string(key.literal)};
  }
  // A refused still counts for the screen alone: for the camera with stillRefused true and off
  // false, no line comes back.
  if (screen && stillRefused) return Line{strings.words(L10n::stillNotRecorded), "library.video.noStill"};
  if (!off) return std::nullopt;
  const auto key = screen ? L10n::videoGap : L10n::cameraGap;
  return Line{strings.words(key), std::string(key.literal)};
}

std::string paneName(const L10n::Strings& strings, const OpenRecord& open) {
  // With neither movie present this still gives the camera's name.
  return strings.words(present(open, RecordedVideo::screen) ? L10n::videoPane : L10n::cameraPane);
}

std::string openWindowWords(const L10n::Strings& strings, RecordedVideo video) {
  return strings.words(video == RecordedVideo::screen ? L10n::videoOpenWindow : L10n::cameraOpenWindow);
}

std::string windowTitle(const L10n::Strings& strings, const OpenRecord& open, RecordedVideo video) {
  const std::string title = open.title.empty() ? strings.words(L10n::libraryUntitled) : open.title;
  return strings.fill(video == RecordedVideo::screen ? L10n::videoWindowTitleFormat : L10n::cameraWindowTitleFormat,
                      {L10n::Argument::text("title", title)});
}

std::string stillMark(const L10n::Strings& strings, double firstImageTime) {
  return strings.fill(L10n::videoStillMarkFormat,
                      {L10n::Argument::text("time", VideoPaneGeometry::stillClock(firstImageTime))});
}

std::string stillLabel(const L10n::Strings& strings, double firstImageTime) {
  return strings.fill(L10n::videoStillLabelFormat,
                      {L10n::Argument::text("time", VideoPaneGeometry::stillClock(firstImageTime))});
}

}  // namespace tallowmere::app::VideoTexts
