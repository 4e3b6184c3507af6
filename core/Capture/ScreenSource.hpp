#pragma once

#include <expected>
#include <functional>

#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/ScreenImage.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Capture/SourceFormat.hpp"

namespace tallowmere {

// One display, recorded as a stream of pictures. Handlers run on the source's own threads;
// receivers move the work to their own queue. A stopped source is not started again.
class ScreenSource {
 public:
  using ImageHandler = std::function<void(const ScreenImage&)>;
  using EventHandler = std::function<void(const ScreenEvent&)>;

  virtual ~ScreenSource() = default;

  [[nodiscard]] virtual std::expected<ScreenFormat, SourceFailure> start(const ScreenQualitySet& quality,
                                                                         ImageHandler onImage,
                                                                         EventHandler onEvent) = 0;
  // May be called in any state and more than once.
  virtual void stop() = 0;
  // Whether the started source hands over a picture only when the screen changed: the recording
  // then shows the last one until the next comes, without encoding it again at every slot.
  virtual bool handsOverChangesOnly() const { return false; }
  // Where the recording's picture slots lie: one at host second `slotHostSeconds`, then one every
  // 1 / images per second. A source that grabs by its own clock takes its pictures between two
  // slots, so that one taken a little late still falls to its own slot. Said before `start`; a
  // source whose pictures come at the desktop's pace has no use for it.
  virtual void alignTo(double slotHostSeconds) { (void)slotHostSeconds; }
};

}  // namespace tallowmere
