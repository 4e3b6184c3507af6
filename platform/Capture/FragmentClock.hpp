#pragma once

#include <optional>

namespace tallowmere::platform {

// Host times of the fragments a sound server hands over. Each fragment comes with a measurement:
// the moment it was read less the audio still waiting to be read, itself included. That is never
// earlier than the truth (audio that came late or still sits in the socket only makes it later),
// but it wobbles by a server block. A fragment that follows on keeps the time where the one
// before it ended, so chunks join without a seam; a measurement earlier than that brings the time
// down to it (the times before were too late: audio reached us late, a server rendered ahead, or
// the device's clock runs fast), and one later by more than a block (a real gap, or a slow
// device clock) starts the count afresh, unless more audio already waits behind the fragment:
// then the server is handing over audio it held back (a hiccup of its own, or this process was
// stopped), which follows on where it belongs, however late it arrives.
class FragmentClock {
 public:
  static constexpr double wobble = 0.03;

  // The host time of the next fragment's first frame, given its measurement and whether more
  // audio is queued to be read after it.
  double start(double measured, bool queuedBehind = false) const;
  // The fragment timed by `start` at `at` held `seconds` of audio.
  void advance(double at, double seconds) { nextStart_ = at + seconds; }
  // Audio is missing after the last fragment: the next one is timed by its measurement alone.
  void forget() { nextStart_.reset(); }

 private:
  std::optional<double> nextStart_;
};

}  // namespace tallowmere::platform
