#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/Reports/VoicePlayer.hpp"
#include "base/Bytes.hpp"

namespace tallowmere::app::reports {

// Plays a sent report's spoken description from its bytes (an MPEG-4 audio file), decoded in
// memory and pulled by a sound output made for the play. Bytes that do not decode, or an output
// that does not start, change nothing.
class MyReportsPlayer final : public VoicePlayer {
  Q_OBJECT

 public:
  // Mono samples at the rate asked for; none when the bytes are not audio.
  using Decode = std::function<std::optional<std::vector<float>>(base::ByteView bytes, int sampleRate)>;

  MyReportsPlayer(MakeSink makeSink, Decode decode, QObject* parent = nullptr);

  void toggle(base::ByteView recording);

 private:
  MakeSink makeSink_;
  Decode decode_;
};

}  // namespace tallowmere::app::reports
