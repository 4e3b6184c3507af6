#include "app/Shell/RecordingPumpTimer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QTimer>

#include "core/App/AppRecording.hpp"
#include "core/App/RecordingPump.hpp"

namespace tallowmere::app {

RecordingPumpTimer::RecordingPumpTimer(std::shared_ptr<AppRecording> model, Hooks hooks)
    : model_(std::move(model)), hooks_(std::move(hooks)) {
  observation_ = model_->changeNotifier().observe([this] { follow(); });
  follow();
}

RecordingPumpTimer::~RecordingPumpTimer() = default;

bool RecordingPumpTimer::isRunning() const { return timer_ != nullptr; }

// A pause or a resume changes when the next refresh is due: the timer plans its wake again.
void RecordingPumpTimer::follow() {
  if (model_->isRecordingOrPaused()) {
    start();
    planNextWake();
  } else {
    stop();
  }
}

void RecordingPumpTimer::start() {
  if (timer_) return;
  if (hooks_.everyBeat) hooks_.everyBeat();
  timer_ = std::make_unique<QTimer>();
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { beat(); });
  planNextWake();
  timer_->start();
}

void RecordingPumpTimer::stop() {
  timer_.reset();
  beats_ = 0;
  beatsPerWake_ = 1;
  wokeForClockTurn_ = false;
}

void RecordingPumpTimer::beat() {
  if (hooks_.everyBeat) hooks_.everyBeat();
  if (!model_->isRecordingOrPaused()) return;
  beats_ += beatsPerWake_;
  const bool panelIsShown = hooks_.panelIsShown && hooks_.panelIsShown();
  if (wokeForClockTurn_ || RecordingPump::callsIn(beats_, model_->state().recording, panelIsShown))
    model_->refresh(panelIsShown);
  planNextWake();
}

void RecordingPumpTimer::panelShown() {
  if (!timer_) return;
  beatsPerWake_ = 1;
  timer_->start(0);
}

// The refresh may have ended the recording (the timer is gone then) or paused it. Waiting for the
// clock's turn, a plan made again before the wake (any change of the model plans again) keeps the
// timer as it is when it would wake at about the same moment: restarting it at every change would
// let a busy model put the look off.
void RecordingPumpTimer::planNextWake() {
  if (!timer_) return;
  const bool panelIsShown = hooks_.panelIsShown && hooks_.panelIsShown();
  const auto& activity = model_->state().recording;
  wokeForClockTurn_ = RecordingPump::waitsForClockTurn(activity, panelIsShown);
  if (!wokeForClockTurn_) {
    beatsPerWake_ = RecordingPump::beatsToNextCall(beats_, activity, panelIsShown);
    const auto interval = static_cast<int>(beatsPerWake_ * 1000 / RecordingPump::beatsPerSecond);
    if (timer_->interval() != interval) timer_->setInterval(interval);
    return;
  }
  const int interval = RecordingPump::millisecondsToClockTurn(model_->elapsedNow());
  beatsPerWake_ = std::max<std::int64_t>(1, std::llround(interval * RecordingPump::beatsPerSecond / 1000.0));
  const int left = timer_->isActive() ? timer_->remainingTime() : -1;
  if (left >= 0 && std::abs(left - interval) <= RecordingPump::clockTurnMarginMilliseconds / 2) return;
  timer_->setInterval(interval);
}

}  // namespace tallowmere::app
