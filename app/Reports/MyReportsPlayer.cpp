/*
 * Turns the bytes of a recording into sound, and a second toggle while it plays into a stop. The
 * output is made first, because its sample rate decides how the bytes are decoded. The samples are
 * then shared with the output's callback, and begin() gets the test for the end and the way to
 * stop.
 */
#include "app/Reports/MyReportsPlayer.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/Playback/AudioSink.hpp"

namespace tallowmere::app::reports {
namespace {

// The decoded samples and how far the output has pulled them; read on the output's thread.
struct MyReportsSound {
  std::vector<float> samples;
  std::mutex lock;
  std::size_t pulled = 0;
};

}  // namespace

MyReportsPlayer::MyReportsPlayer(MakeSink makeSink, Decode decode, QObject* parent)
    : VoicePlayer(parent), makeSink_(std::move(makeSink)), decode_(std::move(decode)) {}

void MyReportsPlayer::toggle(base::ByteView recording) {
  if (playing()) return stop();
  if (!makeSink_ || !decode_ || recording.empty()) return;
  auto sink = makeSink_();
  if (!sink) return;
  auto samples = decode_(recording, sink->sampleRate());
  if (!samples || samples->empty()) return;
  auto sound = std::make_shared<MyReportsSound>();
  sound->samples = std::move(*samples);
  const auto started = sink->start(
      [sound](std::span<float> frames, std::int64_t) {
        std::lock_guard guard(sound->lock);
        // With 1000 samples and pulls of 512 frames, the copies are 512, 488 and then 0, so pulled
        // never passes the end.
        const auto count = std::min(frames.size(), sound->samples.size() - sound->pulled);
        std::copy_n(sound->samples.begin() + std::ptrdiff_t(sound->pulled), count, frames.begin());
        sound->pulled += count;
      },
      [] {});
  if (!started) return;
  const auto length = std::int64_t(sound->samples.size());
  begin([sink, length] { return !sink->isRunning() || sink->heardFrames() >= length; }, [sink] { sink->pause(); });
}

}  // namespace tallowmere::app::reports
