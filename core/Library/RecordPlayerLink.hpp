/*
 * Lets code written against LibraryPlayer drive the one RecordPlayer it is given, so state,
 * position and observers are that player's own, and what another holder does to it shows here too.
 */
#pragma once

#include <memory>

#include "core/Library/LibraryPlayer.hpp"

namespace tallowmere {

// A forward declaration is enough, because a shared_ptr member can hold an incomplete type; the
// source file includes the full one.
class RecordPlayer;

// The library's player over the program's record player, which the shell owns and shares.
class RecordPlayerLink final : public LibraryPlayer {
 public:
  explicit RecordPlayerLink(std::shared_ptr<RecordPlayer> player);

  State state() const override;
  std::optional<base::UUID> loadedRecordID() const override;
  double position() const override;
  void open(const base::UUID& recordID, const std::filesystem::path& folder, double length, double position,
            std::optional<std::vector<std::filesystem::path>> tracks) override;
  void close() override;
  void seek(double position) override;
  void play() override;
  void pause() override;
  void toggle() override;
  void scrub(double position) override;
  void endScrub() override;
  bool hasPlayedThisRecord() const override;
  void playMoment(double start, double end) override;
  void stopMoment() override;
  bool playsMoment() const override;
  base::Observation observe(std::function<void()> observer) override;

 private:
  // Shared ownership keeps the player alive at least as long as this link.
  std::shared_ptr<RecordPlayer> player_;
};

}  // namespace tallowmere
