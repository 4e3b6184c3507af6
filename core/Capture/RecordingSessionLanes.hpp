#pragma once

// The lanes of a recording session: shared by the session's source files, used nowhere else.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/SerialQueue.hpp"
#include "core/Capture/AudioSource.hpp"
#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/ScreenImage.hpp"
#include "core/Capture/ScreenWriter.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// One audio source and its track. Host times are `SessionClock::hostSeconds`; "at" times are
// recording seconds.
struct RecordingSession::Lane {
  Lane(Source source, bool isOn) : source(source), isOn(isOn) {}
  const Source source;
  const std::shared_ptr<ChunkRing> ring =
      std::make_shared<ChunkRing>(ChunkRing::sessionSlots, ChunkRing::sessionFramesPerSlot, ChunkRing::sessionFrames);
  bool isOn;
  std::shared_ptr<AudioSource> running;
  std::uint64_t sourceGeneration = 0;  // numbers the lane's source starts; events carry theirs
  std::unique_ptr<TrackWriter> track;
  // The chunk the drain takes from the ring into, its storage kept from one chunk to the next.
  AudioChunk popped;
  std::vector<RecordingDetails::Device> devices;
  std::optional<double> quietSince;  // host: last start, or end of the last chunk written
  std::optional<double> replacedAt;  // host: last restart by the watch
  std::optional<double> failedSince;
  bool toldStopped = false;
  std::optional<double> firstSoundAt;
  std::optional<double> lastChunkAt;  // host: end of the last chunk written
  std::optional<RecordingDetails::Track> finished;
  std::int64_t silenceChangesWritten = 0;  // the track's `silenceChanges` in the last details copy
  std::optional<double> writtenAt;         // host: last start, or end of the last chunk written
  std::optional<double> heardAt;           // host: last start, or end of the last chunk heard
  std::optional<double> routeChangedAt;    // host: last input route or device change
  std::optional<InputDevice> device;       // builtIn while on the fall-back
  std::optional<double> fellBackAt;
  std::optional<RecordingDetails::Device::Reason> reasonAtResume;
  std::optional<double> zerosSince;  // host: start of the present run of all-zero chunks
  bool zerosLogged = false;
  double peak = 0;
  std::optional<double> peakSince;

  bool lastDeviceIsVirtual() const {
    return !devices.empty() && devices.back().kind == RecordingDetails::Device::Kind::virtualDevice;
  }
};

// The details copies handed to the details queue (see RecordingSessionDetails.cpp).
struct RecordingSession::DetailsWrites {
  struct Copy {
    RecordingDetails details;
    bool mustSucceed = false;
  };
  std::mutex mutex;
  std::optional<Copy> next;  // handed over, not yet taken by the details queue
  bool scheduled = false;    // a write that will take `next` is on the details queue
  // A flush is on the flush queue and has not begun: a copy put in place meanwhile is flushed by
  // it. `flushMustSucceed`: one of those copies ends the recording if it cannot be flushed.
  bool flushScheduled = false;
  bool flushMustSucceed = false;
};

enum class VideoKind { screen, camera };

// The screen or the camera and its movie.
struct RecordingSession::VideoLane {
  using Kind = VideoKind;
  struct Off {
    double time;  // recording seconds
    OffCause cause;
  };

  VideoLane(Kind kind, bool isOn, base::SerialQueue& sources)
      : kind(kind), isOn(isOn), onAtStart(isOn), sources(sources) {}
  const Kind kind;
  bool isOn;
  bool onAtStart;
  base::SerialQueue& sources;     // the queue the lane's sources start and stop on
  std::function<void()> running;  // stops the source; present exactly while one is started
  bool starting = false;          // a start is under way on `sources`
  // Numbers the lane's starts; each stop moves it on, so a start under way at a stop, and
  // whatever a stopped source still hands over, come to nothing.
  std::uint64_t ticket = 0;
  std::unique_ptr<ScreenWriter> writer;
  std::deque<ScreenImage> delivered;
  std::shared_ptr<const PixelBuffer> last;  // fed again at every slot until a newer one comes
  // The source hands over only pictures that changed (`ScreenSource::handsOverChangesOnly`): the
  // last picture is fed again only every `ScreenWriter::fragmentSeconds`, so a still screen costs
  // no encoding and the movie on disk still reaches that close to the present.
  bool changesOnly = false;
  std::optional<double> lastFed;  // the slot of the last picture fed
  std::optional<double> nextSlot;
  std::optional<Off> offSince;
  std::optional<OffCause> stopped;  // stopped for good
  bool inUse = false;               // another program holds the camera
  bool lost = false;                // the camera went away; failed restarts are not logged
  double lastPermissionCheck = -std::numeric_limits<double>::infinity();
  std::int64_t bytes = 0;

  bool hasSource() const { return running || starting; }
};

// A video source made and not yet started; both run on the lane's queue.
struct RecordingSession::VideoLaunch {
  std::function<VideoStart()> start;
  std::function<void()> stop;
};

// What a video source's start gave: the failure, or the picture format (and the camera's).
struct RecordingSession::VideoStart {
  std::optional<std::int32_t> failure;  // the status
  ScreenFormat format;
  std::optional<CameraFormat> camera;
  bool changesOnly = false;
};

// The words the session logs.
namespace sessionwords {

// The seconds between two readings of the wall clock.
inline double secondsBetween(std::chrono::system_clock::time_point later,
                             std::chrono::system_clock::time_point earlier) {
  return std::chrono::duration<double>(later - earlier).count();
}

inline constexpr auto category = LogCategories::capture;

inline marlowgate::LogToken token(RecordingDetails::Source source) {
  switch (source) {
    case RecordingDetails::Source::microphone:
      return "microphone";
    case RecordingDetails::Source::system:
      return "system";
    case RecordingDetails::Source::file:
      return "file";
  }
  return "file";
}

inline marlowgate::LogToken token(RecordingDetails::Device::Kind kind) {
  using K = RecordingDetails::Device::Kind;
  switch (kind) {
    case K::builtIn:
      return "built_in";
    case K::wired:
      return "wired";
    case K::bluetooth:
      return "bluetooth";
    case K::usb:
      return "usb";
    case K::virtualDevice:
      return "virtual";
    case K::other:
      return "other";
    case K::none:
      return "none";
  }
  return "none";
}

inline marlowgate::LogToken token(RecordingDetails::Camera::Device::Kind kind) {
  using K = RecordingDetails::Camera::Device::Kind;
  switch (kind) {
    case K::builtIn:
      return "built_in";
    case K::external:
      return "external";
    case K::continuity:
      return "continuity";
  }
  return "external";
}

}  // namespace sessionwords

}  // namespace tallowmere
