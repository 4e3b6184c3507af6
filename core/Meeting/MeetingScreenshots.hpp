#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Capture/Screenshot.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

class MeetingModel;
class MeetingPartHost;

// The pictures of the screen kept with the recording, the meeting model's part for them
// (`meeting.screenshots()`): taking one (the capture runs in the background and its outcome comes
// back on the main queue), the ones kept, and their removal by the person with its undo. Main
// thread, like the model.
class MeetingScreenshots {
 public:
  using Image = RecordingDetails::Image;

  MeetingScreenshots(MeetingModel& model, MeetingPartHost& host);
  MeetingScreenshots(const MeetingScreenshots&) = delete;
  MeetingScreenshots& operator=(const MeetingScreenshots&) = delete;

  // The screenshots of the details, in stored order.
  std::vector<Image> images() const;
  // Nothing when the image's file name is not one plain file name.
  std::optional<base::files::Path> screenshotURL(const Image& image) const;
  int screenshotsKept() const { return screenshotsKept_; }
  bool isTakingScreenshot() const { return isTakingScreenshot_; }
  // Called once for each screenshot kept by `takeScreenshot`.
  void setScreenshotWasKept(std::function<void()> callback) { screenshotWasKept_ = std::move(callback); }

  // Returns at once; the capture runs in the background and its outcome comes back on the
  // main queue.
  void takeScreenshot(const ScreenshotRequest& request);
  void removeScreenshotByPerson(const base::UUID& imageID);

  // ---- what the meeting model tells it: the confirmation line's undo
  void removeScreenshot(const base::UUID& imageID);
  void restoreRemovedScreenshot();

 private:
  struct Removed {
    Image image;
    base::Bytes data;
  };

  void screenshotCaptured(double time, std::expected<base::Bytes, ScreenshotFailure> captured);
  void screenshotFailed(double time);

  MeetingModel& model_;
  MeetingPartHost& host_;
  int screenshotsKept_ = 0;
  bool isTakingScreenshot_ = false;
  std::function<void()> screenshotWasKept_ = [] {};
  std::optional<Removed> removedScreenshot_;
};

}  // namespace tallowmere
