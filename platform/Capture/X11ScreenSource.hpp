#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/Capture/ScreenSource.hpp"

namespace tallowmere::platform {

// One monitor of an X11 screen, grabbed through shared memory with the pointer drawn in, at
// the quality's rate on a thread of its own, scaled down to the quality's width. X11 knows no
// points: the display's size is its size in pixels, and "best resolution" changes nothing.
// Images carry CLOCK_MONOTONIC at the moment of the grab, taken a quarter of a step after each of
// the recording's slots once it said where they lie (`alignTo`; `ScreenPacing` has the rules). Where the server
// reports damage, a screen that did not change (nothing drawn, the pointer where it was) is not
// grabbed again and no picture is handed over for it. When the X server goes away, one `failed`
// event is sent and no further image comes.
class X11ScreenSource final : public ScreenSource {
 public:
  // `wanted`: the id of the monitor to record (`X11Monitor::id`); absent or unknown means the
  // primary monitor, then the first one.
  explicit X11ScreenSource(std::optional<std::uint32_t> wanted);
  ~X11ScreenSource() override;

  // Fails with the X connection's error code, or -1 when there is no monitor or no picture.
  [[nodiscard]] std::expected<ScreenFormat, SourceFailure> start(const ScreenQualitySet& quality, ImageHandler onImage,
                                                                 EventHandler onEvent) override;
  void stop() override;
  bool handsOverChangesOnly() const override { return changesOnly_; }
  void alignTo(double slotHostSeconds) override { slotHost_ = slotHostSeconds; }

  struct Run;

 private:
  std::optional<std::uint32_t> wanted_;
  bool changesOnly_ = false;
  std::optional<double> slotHost_;
  std::shared_ptr<Run> run_;
};

}  // namespace tallowmere::platform
