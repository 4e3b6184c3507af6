/*
 * One animation carries the caret: follow() aims it at a new place, drawn() reads where it stands,
 * and its value changes emit moved() for the row's repaint.
 */
#include "app/Record/Transcript/CaretMotion.hpp"

namespace tallowmere::app {

CaretMotion::CaretMotion(QObject* parent) : QObject(parent), animation_(this) {
  animation_.setDuration(durationMs);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this] {
    if (index_) emit moved(*index_);
  });
}

QRectF CaretMotion::drawn() const { return gliding_ ? animation_.currentValue().toRectF() : target_; }

QRectF CaretMotion::follow(std::int64_t index, const QRectF& target, const std::function<bool()>& reduceMotion) {
  // A repaint during a glide returns here; otherwise it would restart the glide.
  if (index_ == index && target == target_) return drawn();
  // The desktop's setting is asked only when the caret moves, never on a repaint in place.
  const bool glides = index_ == index && !(reduceMotion && reduceMotion());
  // Read before the state below changes, so a new target in mid-glide starts from the place on
  // screen.
  const QRectF from = drawn();
  animation_.stop();
  index_ = index;
  target_ = target;
  gliding_ = glides;
  if (glides) {
    animation_.setStartValue(from);
    animation_.setEndValue(target);
    animation_.start();
  }
  return drawn();
}

}  // namespace tallowmere::app
