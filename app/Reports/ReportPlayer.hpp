#pragma once

#include <filesystem>
#include <optional>

#include "app/Reports/VoicePlayer.hpp"

namespace tallowmere::app::reports {

// Plays the recorded spoken description of the draft ("microphone.caf") through the track reader
// into a sound output made for the play.
class ReportPlayer final : public VoicePlayer {
  Q_OBJECT

 public:
  explicit ReportPlayer(MakeSink makeSink, QObject* parent = nullptr);

  // Stops while playing; otherwise plays the file from its start. A file that does not open, or an
  // output that does not start, changes nothing.
  void toggle(const std::optional<std::filesystem::path>& file);

 private:
  MakeSink makeSink_;
};

}  // namespace tallowmere::app::reports
