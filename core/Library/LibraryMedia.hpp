#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/Clock.hpp"
#include "base/Listeners.hpp"
#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/Media/DroppedImage.hpp"
#include "core/Library/Media/ImageAdding.hpp"
#include "core/Library/Media/LibraryScreenshot.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Recordings/FolderAccessHold.hpp"

namespace base {
class SerialQueue;
}

namespace tallowmere {

class LibraryDrops;
class LibraryModel;

// The media of the open record in the library window: its images (added, clicked, opened,
// selected, removed, placed by the time they were taken, pasted), attendee screenshots read for
// names, stills of the screen video, the removal of its screen and camera videos, and files
// imported or dropped as new records. Reached through `LibraryModel::media()`; main thread only,
// except where a function says otherwise.
class LibraryMedia : public LibraryPart {
 public:
  using Path = std::filesystem::path;
  struct ImagesPlaced {
    std::int64_t placed = 0;
    std::int64_t later = 0;
  };

  LibraryMedia(LibraryModel& model, LibraryPartHost& host);

  // ---- importing files (LibraryMediaImports.cpp)
  // Hands the files to the application's audio imports, which refuse what they cannot take, and
  // opens the first new record once it exists. The number of files taken.
  std::int64_t importFiles(const std::vector<Path>& files);

  // ---- images of the open record (LibraryMediaImages.cpp)
  // Keeps the bytes of one image in the open record at that second (none: added later). A failure
  // is logged and shown.
  bool addDroppedImage(base::ByteView bytes, std::optional<double> at, ImageAdding how);
  // Selects and focuses the image, and moves the player to its time.
  void clickImage(const base::UUID& id);
  // The file of an image of the open record; nothing when it is missing.
  std::optional<Path> imageURL(const base::UUID& id) const;
  // The person opened the image full size.
  void imageOpened(const base::UUID& id);
  // Takes the image out of the details, then deletes its file.
  void removeImage(const base::UUID& id);
  void showImages();
  // The three newest images, attendee screenshots left out, newest first.
  static std::vector<RecordingDetails::Image> stacked(std::vector<RecordingDetails::Image> images);

  // Reads attendee names from an image the open record holds, storing no second image.
  void readNames(const base::UUID& imageID);

  // ---- attendee screenshots dropped on a record (LibraryMediaScreenshots.cpp)
  // How long the outcome of a reading stays shown.
  static constexpr std::chrono::seconds screenshotLingers{8};
  // At most one record selected, and the open one's folder at hand.
  bool acceptsScreenshot() const;
  void screenshotDragIsOver(bool over);
  // Reads names from the image for the open record and adds the new ones as its attendees, one
  // undoable step; with `keep` the image is also stored in the record. A later screenshot ends
  // the reading of an earlier one, whose names are never added.
  void readScreenshot(base::Bytes bytes, bool keep);
  // Undoes the addition the status line shows.
  void undoScreenshot();
  // Calls `done` on the main thread once every reading begun so far has ended (applied, or
  // superseded by a later one); at once when none is under way.
  void waitForScreenshot(std::function<void()> done);

  // ---- image selection (LibraryMediaImageSelection.cpp)
  void toggleImage(const base::UUID& id);
  void extendImages(const base::UUID& to);
  void selectAllImages();
  // The selected images of the open record, in display order.
  std::vector<RecordingDetails::Image> chosenImages() const;
  // Removes the entries, then the files; true when every file went too.
  bool removeImages(const std::set<base::UUID>& ids);

  // ---- placing images by their capture time (LibraryMediaPlacing.cpp)
  static constexpr std::chrono::seconds placedLingers{8};
  // Adds each image at the second it was taken, or as added later; the number added. Reads each
  // image's metadata while it waits: the window places with `placeImagesInBackground`.
  std::int64_t placeImages(const std::vector<DroppedImage>& images, ImageAdding how);
  bool pasteImages(const std::vector<DroppedImage>& images);
  // The same placing with the metadata read off the main thread; `done` (when given) is called
  // on the main thread with the number added. Nothing is added when another record was opened
  // meanwhile: the images were meant for the one shown when they came.
  void placeImagesInBackground(std::vector<DroppedImage> images, ImageAdding how,
                               std::function<void(std::int64_t)> done = {});
  // Takes the image off the time line; undoable.
  void moveToAddedLater(const base::UUID& id);

  // ---- screen and camera videos (LibraryMediaVideos.cpp)
  ScreenRemovalOffer removalOffer(RecordedVideo video, const base::UUID& record);
  std::optional<std::int64_t> recordingBytes(RecordedVideo video, const base::UUID& record);
  // Deletes the video file for good and notes it in the details; true when the file was deleted.
  bool removeRecording(RecordedVideo video, const base::UUID& record);
  // The open record's screen and camera movies, in its folder or a downloaded copy; nothing once
  // removed or when the file is in neither place.
  std::optional<Path> screenFile();
  std::optional<Path> cameraFile();

  // ---- stills of the screen video (LibraryMediaStills.cpp)
  static constexpr std::chrono::seconds stillLineLingers{8};
  bool offersStill() const;
  // Makes the frame off the main thread and calls `done` on the main thread with the outcome.
  void saveStill(std::function<void(StillOutcome)> done);
  // The PNG of the movie's picture at exactly that second (its first picture when that lies
  // later); nothing when there is none. Blocking file work.
  static std::optional<base::Bytes> still(const Path& movie, double at);

  // ---- fields
  // The image selection of the open record and the outcome of the last placing.
  base::Observed<std::optional<base::UUID>> selectedImage;
  base::Observed<std::set<base::UUID>> selectedImages;
  base::Observed<std::optional<ImagesPlaced>, base::Notify::always> imagesPlaced;
  bool imagesViewFocused = false;
  std::set<base::UUID> loggedMissingImages;
  // Request hooks the window fills in; an unset one is skipped.
  std::function<void(const base::UUID&)> askToRemoveScreenRecording;
  std::function<void(const base::UUID&)> askToRemoveCameraRecording;
  std::function<void(const base::UUID&)> presentImage;
  std::function<void(const base::UUID&)> askToRemoveImage;
  // The hint shown while a drag hovers over the window, and the drops themselves.
  std::shared_ptr<LibraryDrops> drops;
  // Counters of this run, for diagnostics.
  std::int64_t screenRecordingsRemoved = 0;
  std::int64_t screenBytesFreed = 0;
  std::int64_t cameraRecordingsRemoved = 0;
  std::int64_t stillsSaved = 0;
  base::Listeners<base::Bytes> stillWasSaved;
  base::Observed<bool> stillRefused;
  base::Observed<bool> screenshotNotKept;
  base::Observed<LibraryScreenshot> screenshot;

 private:
  // Attendee screenshots (LibraryMediaScreenshots.cpp).
  struct KeptScreenshot {
    RecordingDetails::Image row;
    base::Bytes data;
  };
  std::optional<KeptScreenshot> keepScreenshot(base::ByteView bytes, const base::UUID& record);
  void finishScreenshot(const std::vector<std::string>& names, const base::UUID& record,
                        std::optional<KeptScreenshot> kept);
  std::vector<base::UUID> addAttendees(const std::vector<std::string>& fresh, const base::UUID& record,
                                       std::optional<KeptScreenshot> kept, std::int64_t read);
  void countScreenshot(const base::UUID& record, const base::UUID& image, std::int64_t read, std::int64_t added);
  void registerAttendees(std::vector<base::UUID> ids, std::vector<base::UUID> marks, base::UUID record, bool added,
                         std::optional<KeptScreenshot> kept);
  void stepAttendees(const std::vector<base::UUID>& ids, const std::vector<base::UUID>& marks, const base::UUID& record,
                     bool added, const std::optional<KeptScreenshot>& kept);
  void screenshotNotStored(std::size_t bytes);
  void showScreenshot(LibraryScreenshot state);
  std::int64_t placeTaken(const std::vector<DroppedImage>& images,
                          const std::vector<std::optional<base::Clock::WallTime>>& taken, ImageAdding how);
  void imagesWriteFailed(bool shown);
  bool removeImageEntries(const std::vector<RecordingDetails::Image>& chosen);
  bool setImageTime(const base::UUID& image, std::optional<double> time, const base::UUID& record);
  void registerImageTime(const base::UUID& image, std::optional<double> back, const base::UUID& record);
  std::optional<FolderAccessHold> holdUnlessOpen(const base::UUID& record, const Path& folder);

  // Raised by every reading and every shown outcome: an older reading or timer then does nothing.
  std::uint64_t screenshotReading_ = 0;
  std::uint64_t screenshotShown_ = 0;
  // Readings begun whose result has not come back to the main thread yet.
  std::int64_t screenshotsUnderWay_ = 0;
  // Reads the text of screenshots off the main thread; made on first use.
  std::shared_ptr<base::SerialQueue> screenshotReader_;
  // Reads the capture dates of images being placed off the main thread; made on first use.
  std::shared_ptr<base::SerialQueue> imageDateReader_;
  std::uint64_t imagesPlacedShown_ = 0;  // the clearing of an older outcome finds a newer count
  std::uint64_t stillRefusals_ = 0;
};

}  // namespace tallowmere
