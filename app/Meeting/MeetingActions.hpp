#pragma once

#include <functional>

namespace tallowmere::app {

// The window-level actions the meeting window's views call without knowing the window. The
// controller builds them once; each does nothing once the controller is gone.
struct MeetingActions {
  std::function<void()> pause = [] {};
  std::function<void()> resume = [] {};
  std::function<void()> finish = [] {};
  std::function<void()> discard = [] {};
  std::function<void()> takeScreenshot = [] {};
  std::function<void()> openScreenSettings = [] {};
};

}  // namespace tallowmere::app
