#include "core/Playback/StillFade.hpp"

#include <algorithm>

namespace tallowmere {

namespace {

// The ease-out timing curve: a cubic Bézier from (0, 0) to (1, 1) with control points (0, 0)
// and (0.58, 1). Its x grows with its parameter, so the parameter of a time is found by halving.
double stillFadeEaseOut(double progress) {
  const auto x = [](double t) { return 3 * (1 - t) * t * t * 0.58 + t * t * t; };
  double low = 0, high = 1;
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2;
    (x(middle) < progress ? low : high) = middle;
  }
  const double t = (low + high) / 2;
  return 3 * (1 - t) * t * t + t * t * t;
}

}  // namespace

void StillFade::follow(std::optional<double> firstImageTime, double shown, double now,
                       const std::function<bool()>& reduceMotion) {
  // A first picture found, or another movie's, shows at once: only crossings fade.
  if (!firstImageTime) {
    before_.reset();
    return;
  }
  const bool before = *firstImageTime > shown;
  if (before_ == before) return;
  const double target = before ? 1 : 0;
  from_ = before_ && !reduceMotion() ? at(now) : target;
  to_ = target;
  start_ = now;
  before_ = before;
}

// How far along its 0.2 s the fade is, 0 … 1; a hair from the end counts as the end, so the
// clock's rounding never leaves a fade a step from done.
double StillFade::progress(double now) const {
  const double along = (now - start_) / seconds;
  return along > 1 - 1e-9 ? 1.0 : std::max(along, 0.0);
}

double StillFade::at(double now) const {
  const double along = progress(now);
  if (along == 1) return to_;
  return from_ + (to_ - from_) * stillFadeEaseOut(along);
}

bool StillFade::moving(double now) const { return from_ != to_ && progress(now) < 1; }

StillLook StillFade::look(std::optional<double> firstImageTime, bool showsImage, bool marked, double now) const {
  if (!firstImageTime) return {};
  const double before = at(now);
  return {showsImage ? before : 1.0, marked ? before : 0.0};
}

}  // namespace tallowmere
