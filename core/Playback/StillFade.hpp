#pragma once

#include <functional>
#include <optional>

namespace tallowmere {

// How much of a movie's first picture and its start mark shows, given how far their fade has
// gone. Where the playhead is past the picture and the movie showed a picture of its own, the
// still is as faded as the fade says; before any picture showed it stays whole beneath it.
struct StillLook {
  double image = 0;  // 0 gone … 1 whole
  double mark = 0;
  bool operator==(const StillLook&) const = default;
};

// The still and its mark come and go with an ease-out of 0.2 s as the playhead crosses the first
// picture, and at once where the desktop reduces motion. A crossing back midway fades from where
// the fade stands, so nothing jumps. Times are seconds on any steady clock.
class StillFade {
 public:
  static constexpr double seconds = 0.2;

  // Told the first picture's time (none before it is known) and the position shown. Where the
  // picture was not known before, the fade stands at once where it belongs: only crossings fade. The desktop's motion
  // setting is read only at a crossing.
  void follow(std::optional<double> firstImageTime, double shown, double now,
              const std::function<bool()>& reduceMotion);
  // How far the still shows as "before the picture": 1 before it, 0 past it, eased between.
  double at(double now) const;
  bool moving(double now) const;
  StillLook look(std::optional<double> firstImageTime, bool showsImage, bool marked, double now) const;

 private:
  double progress(double now) const;

  std::optional<bool> before_;
  double from_ = 0;
  double to_ = 0;
  double start_ = 0;
};

}  // namespace tallowmere
