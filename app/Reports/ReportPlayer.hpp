#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tallowmere {
class AudioSink;
class TrackPlayback;
}  // namespace tallowmere

namespace tallowmere::app::reports {

// Plays the recorded spoken description of the draft ("microphone.caf") through the track reader
// into a sound output made for the play. The end of the file is noticed within a quarter of a
// second. Main thread only.
class ReportPlayer final : public QObject {
  Q_OBJECT

 public:
  using MakeSink = std::function<std::shared_ptr<AudioSink>()>;
  static constexpr int watchMilliseconds = 250;

  explicit ReportPlayer(MakeSink makeSink, QObject* parent = nullptr);
  ~ReportPlayer() override;

  // Stops while playing; otherwise plays the file from its start. A file that does not open, or an
  // output that does not start, changes nothing.
  void toggle(const std::optional<std::filesystem::path>& file);
  void stop();
  bool playing() const { return playing_; }

 signals:
  // Told whenever `playing` changes.
  void changed();

 private:
  void watch();

  MakeSink makeSink_;
  std::shared_ptr<TrackPlayback> playback_;
  std::shared_ptr<std::atomic<bool>> finished_;
  QTimer watch_;
  bool playing_ = false;
};

}  // namespace tallowmere::app::reports
