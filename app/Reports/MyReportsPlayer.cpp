#include "app/Reports/MyReportsPlayer.hpp"

#include <algorithm>
#include <mutex>

#include "core/Playback/AudioSink.hpp"

namespace tallowmere::app::reports {

// The decoded samples and how far the output has pulled them; read on the output's thread.
struct MyReportsPlayer::Sound {
  std::vector<float> samples;
  std::mutex lock;
  std::size_t pulled = 0;
};

MyReportsPlayer::MyReportsPlayer(ReportPlayer::MakeSink makeSink, Decode decode, QObject* parent)
    : QObject(parent), makeSink_(std::move(makeSink)), decode_(std::move(decode)) {
  watch_.setInterval(ReportPlayer::watchMilliseconds);
  connect(&watch_, &QTimer::timeout, this, [this] {
    if (sink_ && sound_ && (!sink_->isRunning() || sink_->heardFrames() >= std::int64_t(sound_->samples.size())))
      stop();
  });
}

MyReportsPlayer::~MyReportsPlayer() {
  watch_.stop();
  if (sink_) sink_->pause();
}

void MyReportsPlayer::toggle(base::ByteView recording) {
  if (playing_) return stop();
  if (!makeSink_ || !decode_ || recording.empty()) return;
  auto sink = makeSink_();
  if (!sink) return;
  auto samples = decode_(recording, sink->sampleRate());
  if (!samples || samples->empty()) return;
  auto sound = std::make_shared<Sound>();
  sound->samples = std::move(*samples);
  const auto started = sink->start(
      [sound](std::span<float> frames, std::int64_t) {
        std::lock_guard guard(sound->lock);
        const auto count = std::min(frames.size(), sound->samples.size() - sound->pulled);
        std::copy_n(sound->samples.begin() + std::ptrdiff_t(sound->pulled), count, frames.begin());
        sound->pulled += count;
      },
      [] {});
  if (!started) return;
  sink_ = std::move(sink);
  sound_ = std::move(sound);
  playing_ = true;
  watch_.start();
  emit changed();
}

void MyReportsPlayer::stop() {
  watch_.stop();
  if (sink_) {
    sink_->pause();
    sink_.reset();
  }
  sound_.reset();
  if (!playing_) return;
  playing_ = false;
  emit changed();
}

}  // namespace tallowmere::app::reports
