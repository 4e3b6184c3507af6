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

void RecordingPumpTimer::follow() {
  if (model_->isRecordingOrPaused())
    start();
  else
    stop();
}

void RecordingPumpTimer::start() {
  if (timer_) return;
  if (hooks_.everyBeat) hooks_.everyBeat();
  timer_ = std::make_unique<QTimer>();
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(1000 / RecordingPump::beatsPerSecond);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { beat(); });
  timer_->start();
}

void RecordingPumpTimer::stop() {
  timer_.reset();
  beats_ = 0;
}

void RecordingPumpTimer::beat() {
  if (hooks_.everyBeat) hooks_.everyBeat();
  if (!model_->isRecordingOrPaused()) return;
  ++beats_;
  const bool panelIsShown = hooks_.panelIsShown && hooks_.panelIsShown();
  if (RecordingPump::callsIn(beats_, model_->state().recording, panelIsShown)) model_->refresh(panelIsShown);
}

}  // namespace tallowmere::app
