/*
 * Turns the model's limit prompt into a window that shows and hides itself. Each change of the
 * model leads to `follow`, which compares whether a prompt exists with whether the window is
 * visible and then hides it, updates it or brings it up. A change in the setup model refreshes
 * only the view. `announced_` carries over between these calls which seconds have been spoken, and
 * is emptied when the prompt goes.
 */
#include "app/Limit/LimitWindow.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "app/Limit/LimitView.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

LimitWindow::LimitWindow(std::shared_ptr<AppModel> model, const L10n::Strings& strings, Appearance appearance)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      model_(std::move(model)),
      strings_(strings) {
  setObjectName("limit");
  setWindowTitle(QString::fromStdString(strings_.words(L10n::limitWindow)));
  setAccessibleName(windowTitle());
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  LimitActions actions;
  actions.extend = [this](double seconds) { extend(seconds); };
  actions.finishNow = [this] { model_->recording().finishRecordingAtMaximum(); };
  view_ = new LimitView(model_, std::move(actions), strings_, appearance, this);
  column->addWidget(view_);
  // Both callbacks use `view_`, so the view is made before either is registered.
  observation_ = model_->changeNotifier().observe([this] { follow(); });
  setupObservation_ = model_->setup().changeNotifier().observe([this] { view_->refresh(); });
  follow();
}

LimitWindow::~LimitWindow() = default;

void LimitWindow::extend(double seconds) {
  // The continue button, the menu and the keys all come through here, so none of them extends a
  // recording once its prompt is gone.
  if (model_->recording().limitPrompt()) model_->recording().extendRecording(seconds);
}

void LimitWindow::follow() {
  const auto& prompt = model_->recording().limitPrompt();
  if (!prompt) {
    if (isVisible()) hide();
    announced_.clear();
    return;
  }
  view_->refresh();
  const auto say = [this](const std::string& words) {
    if (announce) announce(words);
  };
  if (isVisible()) {
    const auto left = prompt->secondsLeft;
    // The model may change several times within one second; the set keeps 30 and 10 from being
    // spoken more than once per prompt.
    if ((left == 30 || left == 10) && !announced_.contains(left)) {
      announced_.insert(left);
      say(strings_.fill(L10n::limitCountdownFormat, {L10n::Argument::count("seconds", left)}));
    }
    return;
  }
  // Placed after the view's refresh and before showing, so the window is measured with its current
  // words and does not appear elsewhere first.
  place();
  show();
  raise();
  activateWindow();
  setFocus(Qt::ActiveWindowFocusReason);
  // The starting count is then noted as spoken: a countdown of 30 seconds is not announced again
  // at 30, while one of 60 still gets both 30 and 10.
  say(L10n::limitAnnouncement(strings_, prompt->reachedSeconds, prompt->secondsLeft));
  // The appearance sentence already said how long is left.
  announced_ = {std::int64_t(std::floor(model_->environment().recording.countdownSeconds))};
}

void LimitWindow::place() {
  // Brings width and height up to date, as the centring below subtracts half of each.
  adjustSize();
  auto* screen = QGuiApplication::screenAt(QCursor::pos());
  // The pointer may lie on no screen; with no primary screen either, the window stays where it is.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const auto area = screen->availableGeometry();
  move(area.center().x() - width() / 2, area.center().y() - height() / 2);
}

void LimitWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:  // also the keypad's
    case Qt::Key_Escape:
      // Swallowed even when the countdown has just ended: a late key extends nothing.
      extend(1800);
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace tallowmere::app
