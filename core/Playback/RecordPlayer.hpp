#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Listeners.hpp"
#include "base/QueueDeclarations.hpp"
#include "base/UUID.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "core/Playback/PlayedRecord.hpp"
#include "packages/logging/LogName.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

struct DisplayLine;
class PositionTicker;
class TrackPlayback;

// Plays the audio of one record of the library at a time and keeps the playhead every library
// view shows. It turns play, pause, seek, scrub and short moments into calls on a TrackPlayback
// and moves the playhead from the time the playback reports, ten times a second.
//
// Everything runs on the main thread. Work from other threads (a play's end, a playback
// failure) is posted to the main queue and dropped when the player has gone or when the sound it
// belongs to has been stopped since (`generation`). See README.md for how the library drives it.
class RecordPlayer {
  // What tests read of it (core/Playback/tests/PlaybackProbes.hpp).
  friend class RecordPlayerProbe;

 public:
  enum class State { idle, playing, paused, failed };

  struct Moment {
    base::UUID recordID;
    double start = 0;
    double end = 0;
    bool operator==(const Moment&) const = default;
  };

  using Record = std::function<void(const TallowmereEvent&)>;

  static constexpr double tickSeconds = 0.1;
  // A play this close to the end starts from the beginning.
  static constexpr double restartWithin = 0.05;

  RecordPlayer(std::shared_ptr<TrackPlayback> playback, std::shared_ptr<marlowgate::Log> log, Record record,
               base::MainQueue& mainQueue, std::shared_ptr<PositionTicker> ticker);
  ~RecordPlayer();
  RecordPlayer(const RecordPlayer&) = delete;
  RecordPlayer& operator=(const RecordPlayer&) = delete;

  base::Listeners<> willPlay;  // just before any sound starts
  // What the player reads of the program, set once by the owner.
  std::function<AudioDeviceKind()> outputDeviceKind = [] { return AudioDeviceKind::other; };
  std::function<bool()> isCapturing = [] { return false; };

  // Observed: observers hear of every change, on the main queue.
  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return changes_.observe(std::move(observer));
  }
  State state() const { return state_; }
  const std::optional<base::UUID>& recordID() const { return recordID_; }
  double position() const { return position_; }
  double length() const { return length_; }
  const std::optional<Moment>& moment() const { return moment_; }
  std::int64_t started() const { return started_; }
  std::int64_t failed() const { return failed_; }
  bool hasPlayedThisRecord() const { return hasPlayedThisRecord_; }
  bool isPlaying() const { return state_ == State::playing; }
  bool scrubsWhilePlaying() const { return scrubbingWasPlaying_.value_or(false); }
  // The loaded record for readers on other threads; it lives as long as its longest holder.
  std::shared_ptr<const PlayedRecord> played() const { return played_; }

  // Loads a record, paused at `position`; without a track list, the folder's tracks.
  void open(const base::UUID& recordID, const std::filesystem::path& folder, double length, double position,
            std::optional<std::vector<std::filesystem::path>> tracks = std::nullopt);
  // Forgets the record, its tracks and a drag in progress.
  void close();
  void play();
  void pause();
  void toggle();
  // Any value is clamped to the record, so views may pass raw pointer positions.
  void seek(double position);
  // One step of a drag on the playhead; `endScrub` once at its end.
  void scrub(double position);
  void endScrub();
  // Plays a stretch of the record without moving the playhead.
  void playMoment(double start, double end);
  void stopMoment();

  // The track files of a record folder: one per audio source of its details, or the
  // microphone's and the system's when the details cannot be read.
  static std::vector<std::filesystem::path> tracks(const std::filesystem::path& folder);
  // The index of the turn line spoken at `position`: the last turn begun by then, unless the
  // position lies inside a later gap of the transcript.
  static std::optional<std::int64_t> currentTurn(double position, std::span<const DisplayLine> lines);
  // The frame rule the playback uses: floor(max(position, 0) x rate), and back.
  static std::int64_t frame(double position, double rate);
  static double time(std::int64_t frame, double rate);
  static marlowgate::LogToken lengthToken(double seconds);

 private:
  bool begin(double start, std::optional<double> end, std::function<void(std::uint64_t generation)> finishing);
  void tick();
  void reachedEnd();
  void fail();
  void stopSound();
  void momentEnded(std::uint64_t generation);
  void logStopped();
  double clamped(double value) const;

  template <typename T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    changes_.notifyChanged();
  }

  const std::shared_ptr<TrackPlayback> playback_;
  const std::shared_ptr<marlowgate::Log> log_;
  const Record record_;
  base::MainQueue& mainQueue_;
  const std::shared_ptr<PositionTicker> ticker_;
  base::Observation ticking_;
  double playedFrom_ = 0;
  std::uint64_t generation_ = 0;
  std::optional<bool> scrubbingWasPlaying_;

  State state_ = State::idle;
  std::optional<base::UUID> recordID_;
  const std::shared_ptr<PlayedRecord> played_ = std::make_shared<PlayedRecord>();
  double position_ = 0;
  double length_ = 0;
  std::optional<Moment> moment_;
  double momentElapsed_ = 0;
  std::int64_t started_ = 0;
  std::int64_t failed_ = 0;
  bool hasPlayedThisRecord_ = false;

  base::ChangeNotifier changes_;
  // Posted work holds this weakly: it finds it expired once the player has gone.
  const std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace tallowmere
