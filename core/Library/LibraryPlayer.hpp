#pragma once

#include <optional>

#include "base/UUID.hpp"

namespace tallowmere {

// What the library asks of the application's record player.
class LibraryPlayer {
 public:
  virtual ~LibraryPlayer() = default;
  // The record loaded in the player, if any.
  virtual std::optional<base::UUID> loadedRecordID() const = 0;
  // Seconds from the start of the loaded record.
  virtual double position() const = 0;
  // Stops the sound and forgets the loaded record; safe when nothing is loaded.
  virtual void close() = 0;
};

// The player of a program built without playback: nothing is ever loaded.
class NoLibraryPlayer final : public LibraryPlayer {
 public:
  std::optional<base::UUID> loadedRecordID() const override { return std::nullopt; }
  double position() const override { return 0; }
  void close() override {}
};

}  // namespace tallowmere
