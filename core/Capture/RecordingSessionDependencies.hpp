#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace marlowgate {
class Log;
}  // namespace marlowgate

namespace tallowmere {

class CaptureEngine;
class DiskSpace;
class SessionClock;
class SleepGuard;
class TallowmereEvent;

// What a recording session is given: its devices, clocks and disk, and the owner's callbacks.
struct RecordingSessionDependencies {
  std::shared_ptr<CaptureEngine> engine;
  std::shared_ptr<SessionClock> clock;
  std::shared_ptr<marlowgate::Log> log;
  std::shared_ptr<SleepGuard> sleepGuard;
  std::shared_ptr<DiskSpace> disk;
  base::UUID userID;
  // The UTC offset in force at a moment; nothing means the machine's own zone.
  std::function<std::int32_t(base::Clock::WallTime)> utcOffset;
  std::function<bool()> hasReceivedSystemAudio = [] { return false; };
  std::function<void()> noteSystemAudioReceived = [] {};
  std::function<void(const RecordingDetails&, const base::files::Path&)> detailsWritten = [](auto&, auto&) {};
  // Puts the details file of the folder in place, replaced whole but not yet flushed: what a
  // killed process leaves. Nothing means the details coded for `userID` and renamed into place.
  // Runs on the session's details queue, never where the audio is drained.
  std::function<std::expected<void, marlowgate::FormatFailure>(const RecordingDetails&, const base::files::Path&)>
      writeDetailsFile;
  // Flushes the folder's details file and its entry to the disk, against a power cut; nothing
  // means fsync. Runs on a queue of its own, so that no newer details wait for a flush.
  std::function<std::expected<void, marlowgate::FormatFailure>(const base::files::Path&)> flushDetailsFile;
  std::function<void()> makeRoom = [] {};
  bool writesOnItsOwn = false;  // run the 50 ms beat timer (the owner may beat with `tick` instead)
  double countdownSeconds = 60;
  // The usage-event queue; the session checks no consent itself.
  std::function<void(const TallowmereEvent&)> record = [](const TallowmereEvent&) {};
  ScreenQualitySet screenQuality = ScreenQualitySet::of(ScreenQuality::smallest);
  std::optional<std::string> cameraDevice;  // the person's camera; absent for the default one
  bool logsMicrophoneLevel = false;         // log the microphone's peak level every second
};

}  // namespace tallowmere
