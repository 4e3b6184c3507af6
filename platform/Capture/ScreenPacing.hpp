#pragma once

#include <cstdint>
#include <optional>

namespace tallowmere::platform {

// When a screen source that grabs by its own clock takes its pictures.
//
// The recording shows at each of its slots the newest picture taken at or before it, so a picture
// belongs to the first slot after the moment it was taken. Ticks lie on a fixed lattice, one every
// 1 / images-per-second, each a quarter of a step after a slot (`alignedTick`): a thread that comes
// late, or a grab that waits for a busy X server, still has three quarters of a step before its
// picture would pass to the next slot and leave its own empty. Half-way between two slots, as the
// ticks lay before, a busy machine kept a tick from its grab for longer than that half step some
// twenty times in 330 slots. A thread that comes late keeps to the lattice, so each tick keeps its
// margin; moving the lattice to the late moment put later ticks next to a slot's edge. A tick whose
// slot is still ahead is taken at once however late; one whose slot has passed is left out. The
// price is the picture's age when its slot shows it: a quarter of a step less than the step, 50 ms
// at 15 a second, where it was half a step.
//
// At a tick the screen is grabbed when it changed since the last look, and also while it is
// moving: when a look in the last `movingSeconds` found it changing. A film played at the
// recording's rate shows no change at some ticks and two at the next when its own frames come a
// little early or late, or none for three or four ticks when a busy machine holds its player back;
// grabbed only at its changes, its recording missed a slot each time. A screen that stopped
// changing is grabbed for `movingSeconds` more and then no longer. The first tick always grabs;
// what it finds is no motion.
class ScreenPacing {
 public:
  static constexpr double movingSeconds = 1.0 / 3;  // five pictures at 15 a second

  ScreenPacing(int imagesPerSecond, double firstTick);

  static constexpr double tickAfterSlot = 0.25;  // of a step

  // The tick a quarter of a step after one of the recording's slots, which falls at `slotHostSeconds`.
  static double alignedTick(int imagesPerSecond, double slotHostSeconds);

  // The next tick to wait for (or, when it has passed, to take at once): the first on the lattice
  // that is later than the last one given and whose slot, three quarters of a step after it, is
  // still to come at `now`.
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
