/*
 * Gives recording events their closed vocabularies, in the same pattern as the library's words: an
 * enum for the code and a Words specialization with the wire word of each case. The functions
 * declared at the end turn raw seconds, bytes and extensions into these cases, and their limits
 * are in EventWords.cpp. A change of limit therefore touches three places: the function, the case
 * name and the word. Some words differ from their case names, so read the table rather than
 * deriving a word from the enum.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/WordList.hpp"

// The words of what usage events tell of recording: lengths, sources, the meeting window, the
// screen and camera, imported files and recording sizes, the engine.
namespace tallowmere::usage {

enum class LengthBucket {
  underOneMinute,
  oneToFive,
  fiveToFifteen,
  fifteenToThirty,
  thirtyToSixty,
  sixtyToOneTwenty,
  overOneTwenty
};
// Covers each mix of three sound choices (microphone, system, both) with four picture choices
// (none, screen, camera, both), which makes 3 x 4 = 12 cases. Here "both" means microphone and
// system; screen with camera is spelled out. There is no case for a picture without sound.
enum class RecordedSources {
  microphone,
  system,
  both,
  microphoneAndScreen,
  systemAndScreen,
  bothAndScreen,
  microphoneAndCamera,
  systemAndCamera,
  bothAndCamera,
  microphoneAndScreenAndCamera,
  systemAndScreenAndCamera,
  bothAndScreenAndCamera
};
enum class LimitOutcome { extended, finished, timedOut };
enum class AttendeeMethod { typed, pasted, screenshot };
enum class AttendeePlace { meetingWindow, library };
enum class SaveTiming { held, immediate };
// Shares three words with CameraStopReason, but the lists are not interchangeable: failed exists
// only here, cameraLost and finished only there.
enum class ScreenStopReason { switchedOff, diskFull, permissionRevoked, failed };
// Names kinds, not extensions: importedKind files aac under m4a and m4v under mp4, and puts an
// extension it does not know under other. The original extension cannot be read back from the
// word.
enum class ImportedKind { m4a, mp3, wav, aiff, caf, mp4, mov, other };
enum class MeetingWindowShowing { byItself, fromPanel };
enum class CameraStopReason { switchedOff, diskFull, permissionRevoked, cameraLost, finished };
enum class RecordingKind { audio, screen, camera };
// A separate scale from SizeBucket in LibraryEventWords.hpp, although both have an under100MB
// case. Here that case takes everything below the limit; there it starts at 10 MB.
enum class RecordingSizeBucket { under100MB, upTo1GB, upTo5GB, over5GB };
enum class ScreenQualityWord { smallest, balanced, sharpest };
enum class EngineWord { onThisComputer, openAI };

template <>
struct Words<LengthBucket> {
  // The lower number of each range belongs to it and the upper one does not: 300 seconds is
  // exactly 5 minutes and goes out as "5_to_15_min", and exactly 120 minutes already counts as
  // "over_120_min".
  static constexpr std::array<WordCase<LengthBucket>, 7> cases{{
      {LengthBucket::underOneMinute, "under_1_min"},
      {LengthBucket::oneToFive, "1_to_5_min"},
      {LengthBucket::fiveToFifteen, "5_to_15_min"},
      {LengthBucket::fifteenToThirty, "15_to_30_min"},
      {LengthBucket::thirtyToSixty, "30_to_60_min"},
      {LengthBucket::sixtyToOneTwenty, "60_to_120_min"},
      {LengthBucket::overOneTwenty, "over_120_min"},
  }};
};

template <>
struct Words<RecordedSources> {
  // The words drop the "And" of the case names and append the picture sources: microphone and
  // system sound with the camera is bothAndCamera, sent as "both_camera". When both pictures are
  // there, the screen comes before the camera.
  static constexpr std::array<WordCase<RecordedSources>, 12> cases{{
      {RecordedSources::microphone, "microphone"},
      {RecordedSources::system, "system"},
      {RecordedSources::both, "both"},
      {RecordedSources::microphoneAndScreen, "microphone_screen"},
      {RecordedSources::systemAndScreen, "system_screen"},
      {RecordedSources::bothAndScreen, "both_screen"},
      {RecordedSources::microphoneAndCamera, "microphone_camera"},
      {RecordedSources::systemAndCamera, "system_camera"},
      {RecordedSources::bothAndCamera, "both_camera"},
      {RecordedSources::microphoneAndScreenAndCamera, "microphone_screen_camera"},
      {RecordedSources::systemAndScreenAndCamera, "system_screen_camera"},
      {RecordedSources::bothAndScreenAndCamera, "both_screen_camera"},
  }};
};

template <>
struct Words<LimitOutcome> {
  static constexpr std::array<WordCase<LimitOutcome>, 3> cases{{
      {LimitOutcome::extended, "extended"},
      {LimitOutcome::finished, "finished"},
      {LimitOutcome::timedOut, "timed_out"},
  }};
};

template <>
struct Words<AttendeeMethod> {
  static constexpr std::array<WordCase<AttendeeMethod>, 3> cases{{
      {AttendeeMethod::typed, "typed"},
      {AttendeeMethod::pasted, "pasted"},
      {AttendeeMethod::screenshot, "screenshot"},
  }};
};

template <>
struct Words<AttendeePlace> {
  // The word is the shorter "meeting", not "meeting_window" as the case name would suggest.
  static constexpr std::array<WordCase<AttendeePlace>, 2> cases{{
      {AttendeePlace::meetingWindow, "meeting"},
      {AttendeePlace::library, "library"},
  }};
};

template <>
struct Words<SaveTiming> {
  static constexpr std::array<WordCase<SaveTiming>, 2> cases{{
      {SaveTiming::held, "held"},
      {SaveTiming::immediate, "immediate"},
  }};
};

template <>
struct Words<ScreenStopReason> {
  static constexpr std::array<WordCase<ScreenStopReason>, 4> cases{{
      {ScreenStopReason::switchedOff, "switched_off"},
      {ScreenStopReason::diskFull, "disk_full"},
      {ScreenStopReason::permissionRevoked, "permission_revoked"},
      {ScreenStopReason::failed, "failed"},
  }};
};

template <>
struct Words<ImportedKind> {
  static constexpr std::array<WordCase<ImportedKind>, 8> cases{{
      {ImportedKind::m4a, "m4a"},
      {ImportedKind::mp3, "mp3"},
      {ImportedKind::wav, "wav"},
      {ImportedKind::aiff, "aiff"},
      {ImportedKind::caf, "caf"},
      {ImportedKind::mp4, "mp4"},
      {ImportedKind::mov, "mov"},
      {ImportedKind::other, "other"},
  }};
};

template <>
struct Words<MeetingWindowShowing> {
  static constexpr std::array<WordCase<MeetingWindowShowing>, 2> cases{{
      {MeetingWindowShowing::byItself, "by_itself"},
      {MeetingWindowShowing::fromPanel, "from_panel"},
  }};
};

template <>
struct Words<CameraStopReason> {
  static constexpr std::array<WordCase<CameraStopReason>, 5> cases{{
      {CameraStopReason::switchedOff, "switched_off"},
      {CameraStopReason::diskFull, "disk_full"},
      {CameraStopReason::permissionRevoked, "permission_revoked"},
      {CameraStopReason::cameraLost, "camera_lost"},
      {CameraStopReason::finished, "finished"},
  }};
};

template <>
struct Words<RecordingKind> {
  static constexpr std::array<WordCase<RecordingKind>, 3> cases{{
      {RecordingKind::audio, "audio"},
      {RecordingKind::screen, "screen"},
      {RecordingKind::camera, "camera"},
  }};
};

template <>
struct Words<RecordingSizeBucket> {
  // The unit is joined to the number here, as in "under_100mb", while the SizeBucket words write
  // "100_mb". A recording of 50'000'000 bytes is "under_100mb" on this scale and "10_to_100_mb" on
  // the other, so the two sets of words cannot be pooled.
  static constexpr std::array<WordCase<RecordingSizeBucket>, 4> cases{{
      {RecordingSizeBucket::under100MB, "under_100mb"},
      {RecordingSizeBucket::upTo1GB, "100mb_to_1gb"},
      {RecordingSizeBucket::upTo5GB, "1gb_to_5gb"},
      {RecordingSizeBucket::over5GB, "over_5gb"},
  }};
};

template <>
struct Words<ScreenQualityWord> {
  static constexpr std::array<WordCase<ScreenQualityWord>, 3> cases{{
      {ScreenQualityWord::smallest, "smallest"},
      {ScreenQualityWord::balanced, "balanced"},
      {ScreenQualityWord::sharpest, "sharpest"},
  }};
};

template <>
struct Words<EngineWord> {
  // The word for onThisComputer is "on_this_mac". Both appOpened and dailyState send it under
  // "engine", so altering it would split the data of both events into old and new values.
  static constexpr std::array<WordCase<EngineWord>, 2> cases{{
      {EngineWord::onThisComputer, "on_this_mac"},
      {EngineWord::openAI, "openai"},
  }};
};

// A length in seconds as a bucket: with m minutes, the first of m < 1, 5, 15, 30, 60, 120 (every
// bound strict); a negative length is under a minute, a length that is not a number over 120.
LengthBucket lengthBucket(double seconds);
// Whole minutes, rounded up; 0 unless the seconds are more than 0.
std::int64_t wholeMinutes(double seconds);
// Sizes in decimal bytes, each bucket named by its upper bound.
RecordingSizeBucket recordingSizeBucket(std::int64_t bytes);
// An imported file's kind by its extension (without the dot), in any letter case.
ImportedKind importedKind(std::string_view extension);

}  // namespace tallowmere::usage
