#include "app/Reports/ReportPlayer.hpp"

#include "core/Playback/AudioSink.hpp"
#include "core/Playback/EnginePlayback.hpp"

namespace tallowmere::app::reports {

ReportPlayer::ReportPlayer(MakeSink makeSink, QObject* parent) : QObject(parent), makeSink_(std::move(makeSink)) {
  watch_.setInterval(watchMilliseconds);
  connect(&watch_, &QTimer::timeout, this, [this] { watch(); });
}

ReportPlayer::~ReportPlayer() {
  watch_.stop();
  if (playback_) playback_->stop();
}

void ReportPlayer::toggle(const std::optional<std::filesystem::path>& file) {
  if (playing_) return stop();
  if (!file || !makeSink_) return;
  auto sink = makeSink_();
  if (!sink) return;
  auto playback = std::make_shared<EnginePlayback>(std::move(sink));
  if (!playback->load({*file})) return;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  if (!playback->play(0, std::nullopt, [finished] { finished->store(true); })) return;
  playback_ = std::move(playback);
  finished_ = std::move(finished);
  playing_ = true;
  watch_.start();
  emit changed();
}

void ReportPlayer::watch() {
  if (finished_ && finished_->load()) stop();
}

void ReportPlayer::stop() {
  watch_.stop();
  if (playback_) {
    playback_->stop();
    playback_.reset();
  }
  finished_.reset();
  if (!playing_) return;
  playing_ = false;
  emit changed();
}

}  // namespace tallowmere::app::reports
