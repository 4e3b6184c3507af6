#include "app/Shell/RecordingPumpTimer.hpp"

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
}

void RecordingPumpTimer::beat() {
  if (hooks_.everyBeat) hooks_.everyBeat();
  if (!model_->isRecordingOrPaused()) return;
  beats_ += beatsPerWake_;
  const bool panelIsShown = hooks_.panelIsShown && hooks_.panelIsShown();
  if (RecordingPump::callsIn(beats_, model_->state().recording, panelIsShown)) model_->refresh(panelIsShown);
  planNextWake();
}

void RecordingPumpTimer::panelShown() {
  if (!timer_) return;
  beatsPerWake_ = 1;
  timer_->start(0);
}

// The refresh may have ended the recording (the timer is gone then) or paused it.
void RecordingPumpTimer::planNextWake() {
  if (!timer_) return;
  const bool panelIsShown = hooks_.panelIsShown && hooks_.panelIsShown();
  beatsPerWake_ = RecordingPump::beatsToNextCall(beats_, model_->state().recording, panelIsShown);
  const auto interval = static_cast<int>(beatsPerWake_ * 1000 / RecordingPump::beatsPerSecond);
  if (timer_->interval() != interval) timer_->setInterval(interval);
}

}  // namespace tallowmere::app
