#include "core/App/QuitCoordinator.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"

namespace tallowmere {

QuitCoordinator::QuitCoordinator(std::shared_ptr<AppModel> model, Hooks hooks)
    : model_(std::move(model)), hooks_(std::move(hooks)) {}

QuitCoordinator::~QuitCoordinator() = default;

void QuitCoordinator::quit(Origin origin) {
  if (terminated_) return;
  if (model_->state().startInProgress) {
    // The system's quit outranks the person's: it cannot be answered with "keep recording".
    if (!waiting_ || origin == Origin::system) waiting_ = origin;
    watchStart();
    return;
  }
  decide(origin);
}

void QuitCoordinator::watchStart() {
  if (watchingStart_) return;
  watchingStart_ = true;
  startWatch_ = model_->changeNotifier().observe([this] {
    if (!waiting_ || model_->state().startInProgress) return;
    const auto origin = *waiting_;
    waiting_.reset();
    watchingStart_ = false;
    startWatch_.cancel();
    decide(origin);
  });
}

void QuitCoordinator::decide(Origin origin) {
  if (terminated_) return;
  if (!model_->isRecordingOrPaused()) {
    // The model's background parts end, each awaited, while the stores they write are open.
    model_->lifecycle().appWillTerminate();
    terminated_ = true;
    hooks_.terminate();
    return;
  }
  if (origin == Origin::system) return finishAndTerminate();
  // A second Quit while the question is open is the same request.
  if (asking_) return;
  if (hooks_.closePanel) hooks_.closePanel();
  asking_ = true;
  const auto answer = hooks_.askToQuit ? hooks_.askToQuit() : Answer::keep;
  asking_ = false;
  // The system may have ended the program while the question was open.
  if (terminated_) return;
  if (answer == Answer::finish) finishAndTerminate();
}

void QuitCoordinator::finishAndTerminate() {
  // Finishing blocks until the recording's tracks and details are written; then the model's
  // background parts end, each awaited, while the stores they write are still open.
  model_->recording().finishRecording();
  model_->lifecycle().appWillTerminate();
  terminated_ = true;
  hooks_.terminate();
}

}  // namespace tallowmere
