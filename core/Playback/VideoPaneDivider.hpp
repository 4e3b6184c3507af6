#pragma once

#include <optional>

namespace tallowmere {

// The strip under the video pane that sets its height: it turns drags, double-clicks, arrow keys
// and accessibility steps into the share of the record column the library stores.
class VideoPaneDivider {
  // What tests read of it (core/Playback/tests/PlaybackProbes.hpp).
  friend class VideoPaneDividerProbe;

 public:
  static constexpr double minimum = 110;
  static constexpr double doubleClickHeight = 170;
  static constexpr double step = 8;
  static constexpr double fineStep = 1;  // with Alt held

  // What the library is to do: store a share (recorded as a usage event or not), or hide the pane.
  struct Change {
    std::optional<double> share;  // none: back to the default height
    bool record = false;
    bool hide = false;
    bool operator==(const Change&) const = default;
  };

  struct Place {
    double column = 0;   // height of the record column
    double height = 0;   // the pane's height now
    double maximum = 0;  // the largest the column allows
    bool canHide = false;
  };

  double clamped(double height, double maximum) const;
  // One step of a drag, `moved` down from where it began; the pane never goes under the minimum.
  std::optional<Change> dragged(const Place& place, double moved);
  // The drag ended there: below the minimum the pane hides, when it may.
  std::optional<Change> dragEnded(const Place& place, double moved);
  std::optional<Change> doubleClicked(const Place& place) const;
  // The down arrow (+1) or up arrow (-1), finer with Alt; accessibility steps by the plain step.
  std::optional<Change> stepped(const Place& place, int direction, bool fine) const;

  // The slider that assistive technology reads: value and range in percent of the column.
  struct Slider {
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    double fraction = 0;  // for the spoken percentage
    bool operator==(const Slider&) const = default;
  };
  static Slider slider(const Place& place);

 private:
  std::optional<Change> set(const Place& place, double height, bool record) const;
  std::optional<double> startHeight_;
};

}  // namespace tallowmere
