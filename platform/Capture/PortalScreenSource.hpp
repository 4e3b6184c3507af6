#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/Capture/ScreenSource.hpp"

namespace tallowmere::platform {

// The desktop portal's memory of the person's screen-share choice, kept between shares: each
// share hands out a new token and the last one stays valid.
class ScreenShareToken {
 public:
  std::string value() const {
    std::lock_guard guard(lock_);
    return value_;
  }
  void keep(const std::string& value) {
    std::lock_guard guard(lock_);
    if (!value.empty()) value_ = value;
  }

 private:
  mutable std::mutex lock_;
  std::string value_;
};

// The screen of a desktop without X11: the monitor the person chose in the desktop portal's
// dialog, read from PipeWire and brought to the quality's size and picture rate. The share starts
// from the kept token without a dialog (so `start` waits only for the portal's answer); without a
// token the portal asks the person, and `start` gives up after a short wait. When the person ends
// the share from the desktop, one `permissionRevoked` event is sent; when it breaks, one `failed`.
class PortalScreenSource final : public ScreenSource {
 public:
  // `choiceSeconds`: how long `start` waits for the portal's answer to the share.
  explicit PortalScreenSource(std::shared_ptr<ScreenShareToken> token, int choiceSeconds = 3);
  ~PortalScreenSource() override;

  // Fails with a negative errno: -EACCES refused, -ENOTSUP no portal, -ETIMEDOUT no answer.
  [[nodiscard]] std::expected<ScreenFormat, SourceFailure> start(const ScreenQualitySet& quality, ImageHandler onImage,
                                                                 EventHandler onEvent) override;
  void stop() override;
  // The desktop's stream brings a picture only when the screen changed (its own damage).
  bool handsOverChangesOnly() const override { return true; }

  struct Run;

 private:
  std::shared_ptr<ScreenShareToken> token_;
  int choiceSeconds_;
  std::shared_ptr<Run> run_;
};

}  // namespace tallowmere::platform
