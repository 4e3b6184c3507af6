#pragma once

#include <cstdint>
#include <optional>

namespace tallowmere::platform {

// When a screen source that grabs by its own clock takes its pictures.
//
// Ticks lie on a fixed lattice, one every 1 / images-per-second from `firstTick`: a thread that
// comes late keeps to the lattice, so its pictures stay as far from the recording's slots as they
// were placed (half-way between two, `alignedTick`) and each still falls to a slot of its own.
// Moving the lattice to the late moment instead put later ticks next to a slot's edge, where the
// least delay pushed a picture to the next slot and left one empty. A tick that passed less than
// half a step ago is still taken, at once (a grab that waited long for a busy X server does not
// cost the next slot its picture); one further back is left out.
//
// At a tick the screen is grabbed when it changed since the last look, and also while it is
// moving: when a look in the last `movingSeconds` found it changing. A film played at the
// recording's rate shows no change at some ticks and two at the next when its own frames come a
// little early or late, or none for two ticks when its player falls behind; grabbed only at its
// changes, its recording missed a slot each time. A screen that stopped changing is grabbed for
// `movingSeconds` more and then no longer. The first tick always grabs; what it finds is no motion.
class ScreenPacing {
 public:
  static constexpr double movingSeconds = 2.0 / 15;  // two pictures at 15 a second

  ScreenPacing(int imagesPerSecond, double firstTick);

  // The tick half-way between the recording's slots, one of which falls at `slotHostSeconds`.
  static double alignedTick(int imagesPerSecond, double slotHostSeconds);

  // The next tick to wait for (or, when it has passed, to take at once): the first on the lattice
  // that is later than the last one given and less than half a step before `now`.
  double nextTick(double now);
  // Whether to grab at this tick; `changed` says whether the screen changed since the last look.
  bool grabs(bool changed);

 private:
  double step_;
  double firstTick_;
  std::optional<std::int64_t> last_;  // the lattice index of the last tick given
  int movingLooks_;                   // the looks after a change at which the screen still counts as moving
  bool looked_ = false;
  std::optional<int> looksSinceChange_;  // none before the first change after the first look
};

}  // namespace tallowmere::platform
