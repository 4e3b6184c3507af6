#pragma once

#include <QRect>
#include <QTimer>
#include <functional>
#include <optional>

namespace tallowmere::app {

// Keeps the open panel beside the tray item when the item moves (another item joins the tray, the
// tray's own panel changes size). After each change of the item's words it samples the item's
// place every 50 ms, at most 30 times; once the place has held still for three samples in a row
// and differs from where it last put the panel, it puts the panel there. A place at the origin is
// a tray that does not tell where the item is, and is never followed. Main thread only.
class PanelFollower {
  // The tests' way to its parts (app/Shell/tests/ShellParts.hpp).
  friend class PanelFollowerParts;

 public:
  struct Hooks {
    std::function<QRect()> itemGeometry;
    std::function<bool()> panelIsShown;
    std::function<void(QRect item)> place;
  };
  static constexpr int samples = 30;
  static constexpr int intervalMilliseconds = 50;

  explicit PanelFollower(Hooks hooks);

  // Starts following anew, forgetting where it last put the panel; a running follow ends.
  void start();
  // One sample (the timer takes them); false when the follow has ended.
  bool sample();

 private:
  Hooks hooks_;
  QTimer timer_;
  int taken_ = 0;
  std::optional<QRect> previous_;
  int stillFor_ = 0;
  std::optional<QRect> placed_;
};

}  // namespace tallowmere::app
