#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace tallowmere {
class AudioSink;
}  // namespace tallowmere

namespace tallowmere::app::reports {

// What both players of a report's spoken description share: whether one plays, told on `changed`,
// its end noticed within a quarter of a second, and Stop. A player starts the sound its own way and
// hands over how to tell its end and how to halt it; those two own what the sound needs, so the
// play lasts exactly as long as they are kept. Main thread only.
class VoicePlayer : public QObject {
  Q_OBJECT

 public:
  using MakeSink = std::function<std::shared_ptr<AudioSink>()>;
  static constexpr int watchMilliseconds = 250;

  ~VoicePlayer() override;

  void stop();
  bool playing() const { return playing_; }

 signals:
  // Told whenever `playing` changes.
  void changed();

 protected:
  explicit VoicePlayer(QObject* parent);
  // A sound that has started: `ended` is asked four times a second, `halt` silences it on Stop.
  void begin(std::function<bool()> ended, std::function<void()> halt);

 private:
  std::function<bool()> ended_;
  std::function<void()> halt_;
  QTimer watch_;
  bool playing_ = false;
};

}  // namespace tallowmere::app::reports
