/*
 * Samples the item's rectangle on a timer and has the panel placed once that rectangle settles,
 * until the samples run out or the panel is hidden.
 */
#include "app/Shell/PanelFollower.hpp"

namespace tallowmere::app {

PanelFollower::PanelFollower(Hooks hooks) : hooks_(std::move(hooks)) {
  timer_.setInterval(intervalMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, [this] { (void)sample(); });
}

void PanelFollower::start() {
  taken_ = 0;
  previous_.reset();
  stillFor_ = 0;
  placed_.reset();
  timer_.start();
}

bool PanelFollower::sample() {
  if (taken_ >= samples || !hooks_.panelIsShown()) {
    timer_.stop();
    return false;
  }
  ++taken_;
  const auto frame = hooks_.itemGeometry();
  if (previous_ == frame) {
    ++stillFor_;
  } else {
    previous_ = frame;
    stillFor_ = 0;
  }
  // stillFor_ counts repeats, not samples: three equal frames give 0, 1, 2, so the third one
  // places the panel.
  if (stillFor_ > 1 && placed_ != frame && frame.topLeft() != QPoint(0, 0)) {
    hooks_.place(frame);
    placed_ = frame;
  }
  if (taken_ < samples) return true;
  timer_.stop();
  return false;
}

}  // namespace tallowmere::app
