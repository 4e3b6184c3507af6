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

double StillFade::at(double now) const {
  const double progress = (now - start_) / seconds;
  if (progress >= 1) return to_;
  return from_ + (to_ - from_) * stillFadeEaseOut(std::max(progress, 0.0));
}

bool StillFade::moving(double now) const { return from_ != to_ && now - start_ < seconds; }

StillLook StillFade::look(std::optional<double> firstImageTime, bool showsImage, bool marked, double now) const {
  if (!firstImageTime) return {};
  const double before = at(now);
  return {showsImage ? before : 1.0, marked ? before : 0.0};
}

}  // namespace tallowmere
