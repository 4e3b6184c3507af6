#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Reports/ReportPlayer.hpp"
#include "base/Bytes.hpp"

namespace tallowmere::app::reports {

// Plays a sent report's spoken description from its bytes (an MPEG-4 audio file), decoded in
// memory and pulled by a sound output made for the play. The end is noticed within a quarter of
// a second. Bytes that do not decode, or an output that does not start, change nothing.
class MyReportsPlayer final : public QObject {
  Q_OBJECT

 public:
  // Mono samples at the rate asked for; none when the bytes are not audio.
  using Decode = std::function<std::optional<std::vector<float>>(base::ByteView bytes, int sampleRate)>;

  MyReportsPlayer(ReportPlayer::MakeSink makeSink, Decode decode, QObject* parent = nullptr);
  ~MyReportsPlayer() override;

  void toggle(base::ByteView recording);
  void stop();
  bool playing() const { return playing_; }

 signals:
  void changed();

 private:
  struct Sound;
  ReportPlayer::MakeSink makeSink_;
  Decode decode_;
  std::shared_ptr<AudioSink> sink_;
  std::shared_ptr<Sound> sound_;
  QTimer watch_;
  bool playing_ = false;
};

}  // namespace tallowmere::app::reports
