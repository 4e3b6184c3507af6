#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// What the library asks of the application's record player. `RecordPlayerLink` answers over the
// program's `RecordPlayer`; tests answer with a fixture.
class LibraryPlayer {
 public:
  enum class State { idle, playing, paused, failed };

  virtual ~LibraryPlayer() = default;
  virtual State state() const = 0;
  // The record loaded in the player, if any.
  virtual std::optional<base::UUID> loadedRecordID() const = 0;
  // Seconds from the start of the loaded record.
  virtual double position() const = 0;
  // Loads a record, paused at `position` (kept within the record); without a track list the
  // player finds the folder's tracks itself.
  virtual void open(const base::UUID& recordID, const std::filesystem::path& folder, double length, double position,
                    std::optional<std::vector<std::filesystem::path>> tracks) = 0;
  // Stops the sound and forgets the loaded record; safe when nothing is loaded.
  virtual void close() = 0;
  // Each does nothing while no record is loaded.
  virtual void seek(double position) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void toggle() = 0;
  // One step of a drag on the playhead, and its end (playing again when it played before).
  virtual void scrub(double position) = 0;
  virtual void endScrub() = 0;
  // Whether the loaded record has been played since it was loaded.
  virtual bool hasPlayedThisRecord() const = 0;
  // Plays a stretch of the loaded record without moving the playhead; nothing while no record is
  // loaded. `stopMoment` ends a stretch still sounding.
  virtual void playMoment(double start, double end) = 0;
  virtual void stopMoment() = 0;
  // Whether a stretch is sounding now.
  virtual bool playsMoment() const = 0;
  // Observers hear of every change of the player's state and position, on the main queue.
  [[nodiscard]] virtual base::Observation observe(std::function<void()> observer) = 0;

  bool isPlaying() const { return state() == State::playing; }
};

// The player of a program built without playback: nothing is ever loaded.
class NoLibraryPlayer final : public LibraryPlayer {
 public:
  State state() const override { return State::idle; }
  std::optional<base::UUID> loadedRecordID() const override { return std::nullopt; }
  double position() const override { return 0; }
  void open(const base::UUID&, const std::filesystem::path&, double, double,
            std::optional<std::vector<std::filesystem::path>>) override {}
  void close() override {}
  void seek(double) override {}
  void play() override {}
  void pause() override {}
  void toggle() override {}
  void scrub(double) override {}
  void endScrub() override {}
  bool hasPlayedThisRecord() const override { return false; }
  void playMoment(double, double) override {}
  void stopMoment() override {}
  bool playsMoment() const override { return false; }
  base::Observation observe(std::function<void()>) override { return {}; }
};

}  // namespace tallowmere
