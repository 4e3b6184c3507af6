/*
 * Keeps one play's end test and halt function, polls the first on a timer and runs the second on
 * stop or destruction.
 */
#include "app/Reports/VoicePlayer.hpp"

#include <utility>

namespace tallowmere::app::reports {

VoicePlayer::VoicePlayer(QObject* parent) : QObject(parent) {
  watch_.setInterval(watchMilliseconds);
  connect(&watch_, &QTimer::timeout, this, [this] {
    if (ended_ && ended_()) stop();
  });
}

VoicePlayer::~VoicePlayer() {
  watch_.stop();
  if (halt_) halt_();
}

void VoicePlayer::begin(std::function<bool()> ended, std::function<void()> halt) {
  ended_ = std::move(ended);
  halt_ = std::move(halt);
  playing_ = true;
  watch_.start();
  emit changed();
}

void VoicePlayer::stop() {
  watch_.stop();
  // `halt_` is emptied before the call, so a `stop` from inside it cannot halt twice.
  if (auto halt = std::exchange(halt_, nullptr)) halt();
  ended_ = nullptr;
  if (!playing_) return;
  playing_ = false;
  emit changed();
}

}  // namespace tallowmere::app::reports
