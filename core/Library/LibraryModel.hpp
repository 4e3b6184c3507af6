#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/CopyLine.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/LibraryMessage.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Library/LibraryUndoAction.hpp"
#include "core/Library/Media/DroppedImage.hpp"
#include "core/Library/Media/ImageAdding.hpp"
#include "core/Library/Media/LibraryScreenshot.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Library/OpenSource.hpp"
#include "core/Recordings/FolderAccessHold.hpp"
#include "core/Settings/LibraryViewChoices.hpp"
#include "core/Store/Edits/RecordEdit.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"
#include "core/Undo/UndoManager.hpp"

namespace base {
class SerialQueue;
}

namespace tallowmere {

class LibraryApp;
class LibraryDrops;
class LibraryLines;
class LibraryNaming;
class LibraryNamingField;
class LibraryOpenRecord;
class LibraryOutput;
class LibrarySharing;
class LibraryPeople;
class LibraryRecords;
class RecordStore;
class Settings;
struct ConflictCopy;
struct RecordingPlace;

// The one object behind the library window: every view of the window reads it, and every change a
// person makes there goes through it. The window's controller makes it once and keeps it while
// the window is shown and closed many times. Main thread only.
//
// Observed fields are `base::Observed`: assigning one tells the observers of `changeNotifier()`
// when the value differs (a few tell on every assignment); plain fields tell nobody. The model
// itself lives in LibraryModel.cpp (construction, window shown and closed),
// LibraryModelMessages.cpp (messages and undo steps) and LibraryModelPanes.cpp (the panes); its
// parts, each a header of its own, are listed below.
class LibraryModel : public std::enable_shared_from_this<LibraryModel> {
 public:
  template <typename T>
  using Observed = base::Observed<T>;
  template <typename T>
  using ObservedAlways = base::Observed<T, base::Notify::always>;
  using Path = std::filesystem::path;

  struct ImagesPlaced {
    std::int64_t placed = 0;
    std::int64_t later = 0;
  };
  // Carries no data: the identity under which one family of undo steps is registered.
  struct UndoTarget {
    char unused = 0;
  };

  static constexpr std::string_view splitAutosaveName = "library.split";
  static constexpr std::chrono::seconds messageLingers{8};
  // The settings key under which the window's split view keeps the frames of its panes.
  static std::string splitFramesKey(std::string_view autosaveName);
  // Whether a settings key belongs to a split view named "library.split." plus a suffix.
  static bool isTestRunSplitKey(std::string_view key);

  static std::shared_ptr<LibraryModel> make(std::shared_ptr<LibraryApp> app);
  LibraryModel(const LibraryModel&) = delete;
  LibraryModel& operator=(const LibraryModel&) = delete;
  ~LibraryModel();

  base::ChangeNotifier& changeNotifier() { return notifier_; }
  LibraryApp& app() const { return *app_; }
  UndoManager& undoManager() { return undoManager_; }
  const UndoTarget& mergeUndoTarget() const { return mergeUndoTarget_; }

  // ---- the parts, by concern; each has a header of its own
  // The records list: listed records, rows and day groups, search, record states, deletion.
  LibraryRecords& records() { return *records_; }
  const LibraryRecords& records() const { return *records_; }
  // Which record is open and what is done with it: selecting and opening, its recording files,
  // details edits and record acts.
  LibraryOpenRecord& openRecord() { return *openRecord_; }
  const LibraryOpenRecord& openRecord() const { return *openRecord_; }
  // The open record's lines and lanes, the player following them, the turns selected in them.
  LibraryLines& lines() { return *lines_; }
  const LibraryLines& lines() const { return *lines_; }
  // Speaker naming of the open record: speakers, names, marks, voice states, turn moves, reset.
  LibraryNaming& naming() { return *naming_; }
  const LibraryNaming& naming() const { return *naming_; }
  // The naming field and its suggestions.
  LibraryNamingField& namingField() { return *namingField_; }
  const LibraryNamingField& namingField() const { return *namingField_; }
  // Sharing of records: partners, facts, links, every-meeting shares, kept back, withdrawal.
  LibrarySharing& sharing() { return *sharing_; }
  const LibrarySharing& sharing() const { return *sharing_; }
  // What the library makes of records: exports, transcript copies, merges, whole-library export.
  LibraryOutput& output() { return *output_; }
  const LibraryOutput& output() const { return *output_; }

  // ---- the window
  // The window was shown while it was not visible; `byLaunch` when the program's launch showed it.
  void windowOpened(bool byLaunch);
  // The window is about to close: the folder hold goes, pending merges become final, the
  // player's place is kept and the player closes.
  void windowClosed();

  // ---- messages and undo steps
  // Shows the message in the record heading for `messageLingers`.
  void show(LibraryMessage message);
  // The window-wide band: the store is newer than the program, or was rebuilt.
  std::optional<LibraryMessage> libraryMessage() const;
  void closeRebuiltMessage();
  // Registers one undo step on the undo manager with the model as its target: a group of its own
  // outside undo and redo, part of the running undo's group inside it. The step goes once any of
  // `records` (those it would restore or rewrite) is deleted.
  void registerUndo(const std::string& name, std::function<void(LibraryModel&)> undo,
                    const std::vector<base::UUID>& records = {});
  // The identity under which the undo steps that touch one record are registered as well.
  UndoManager::Target recordUndoTarget(const base::UUID& recordID);

  // ---- panes of the window (LibraryModelPanes.cpp)
  void setFactsPaneShown(bool shown);
  void setFactsPaneView(FactsPaneView view);
  void setVideoPaneHidden(bool hidden);
  // Clamped into 0 to 1; `record` says whether the change ends a drag and so is a usage event.
  void setVideoPaneProportion(std::optional<double> proportion, bool record);
  // The open record's screen and camera movies, in its folder or a downloaded copy; nothing once
  // removed or when the file is in neither place (LibraryModelVideos.cpp).
  std::optional<Path> screenFile();
  std::optional<Path> cameraFile();

  // ---- importing files (LibraryModelImports.cpp)
  // Hands the files to the application's audio imports, which refuse what they cannot take, and
  // opens the first new record once it exists. The number of files taken.
  std::int64_t importFiles(const std::vector<Path>& files);

  // ---- images of the open record (LibraryModelImages.cpp)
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

  // ---- attendee screenshots dropped on a record (LibraryModelScreenshots.cpp)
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

  // ---- image selection (LibraryModelImageSelection.cpp)
  void toggleImage(const base::UUID& id);
  void extendImages(const base::UUID& to);
  void selectAllImages();
  // The selected images of the open record, in display order.
  std::vector<RecordingDetails::Image> chosenImages() const;
  // Removes the entries, then the files; true when every file went too.
  bool removeImages(const std::set<base::UUID>& ids);

  // ---- placing images by their capture time (LibraryModelPlacing.cpp)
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

  // ---- screen and camera video removal (LibraryModelVideos.cpp)
  ScreenRemovalOffer removalOffer(RecordedVideo video, const base::UUID& record);
  std::optional<std::int64_t> recordingBytes(RecordedVideo video, const base::UUID& record);
  // Deletes the video file for good and notes it in the details; true when the file was deleted.
  bool removeRecording(RecordedVideo video, const base::UUID& record);

  // ---- stills of the screen video (LibraryModelStills.cpp)
  static constexpr std::chrono::seconds stillLineLingers{8};
  bool offersStill() const;
  // Makes the frame off the main thread and calls `done` on the main thread with the outcome.
  void saveStill(std::function<void(StillOutcome)> done);
  // The PNG of the movie's picture at exactly that second (its first picture when that lies
  // later); nothing when there is none. Blocking file work.
  static std::optional<base::Bytes> still(const Path& movie, double at);

 private:
  friend class LibraryLines;
  friend class LibraryNaming;
  friend class LibraryNamingField;
  friend class LibraryOpenRecord;
  friend class LibraryOutput;
  friend class LibraryRecords;
  friend class LibrarySharing;

  explicit LibraryModel(std::shared_ptr<LibraryApp> app);
  Settings settings() const;
  Timestamp now() const;
  // Attendee screenshots (LibraryModelScreenshots.cpp).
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
  // Raised by every reading and every shown outcome: an older reading or timer then does nothing.
  std::uint64_t screenshotReading_ = 0;
  std::uint64_t screenshotShown_ = 0;
  // Readings begun whose result has not come back to the main thread yet.
  std::int64_t screenshotsUnderWay_ = 0;
  // Reads the text of screenshots off the main thread; made on first use.
  std::shared_ptr<base::SerialQueue> screenshotReader_;
  // Reads the capture dates of images being placed off the main thread; made on first use.
  std::shared_ptr<base::SerialQueue> imageDateReader_;
  std::int64_t placeTaken(const std::vector<DroppedImage>& images,
                          const std::vector<std::optional<base::Clock::WallTime>>& taken, ImageAdding how);

  bool isFresh() { return !undoManager_.isUndoing() && !undoManager_.isRedoing(); }
  void imagesWriteFailed(bool shown);
  bool removeImageEntries(const std::vector<RecordingDetails::Image>& chosen);
  bool setImageTime(const base::UUID& image, std::optional<double> time, const base::UUID& record);
  void registerImageTime(const base::UUID& image, std::optional<double> back, const base::UUID& record);
  std::optional<FolderAccessHold> holdUnlessOpen(const base::UUID& record, const Path& folder);
  // A deleted record leaves no undo step behind that would bring it or its sources back or write
  // into its folder; a merge it was the result of becomes final.
  void forgetDeleted(const base::UUID& recordID);

  // Declared before every observed field, which tells it of changes.
  base::ChangeNotifier notifier_;
  std::shared_ptr<LibraryApp> app_;
  UndoManager undoManager_;
  UndoTarget mergeUndoTarget_;
  std::map<base::UUID, UndoTarget> recordUndoTargets_;  // a node each: the addresses stay
  std::uint64_t messageShown_ = 0;                      // the clearing of an older message finds a newer count
  std::uint64_t imagesPlacedShown_ = 0;  // the clearing of an older outcome finds a newer count
  std::uint64_t stillRefusals_ = 0;
  Observed<std::optional<OpenRecord>> open_{notifier_};
  // The parts, made in the constructor's body once every field is there.
  std::unique_ptr<LibraryNaming> naming_;
  std::unique_ptr<LibraryNamingField> namingField_;
  std::unique_ptr<LibrarySharing> sharing_;
  std::unique_ptr<LibraryOutput> output_;
  std::unique_ptr<LibraryRecords> records_;
  std::unique_ptr<LibraryOpenRecord> openRecord_;
  std::unique_ptr<LibraryLines> lines_;

 public:
  // ---- fields, in the order of the window's concerns
  // Core, selection and playback.
  std::function<std::string(LibraryUndoAction)> undoActionName = [](LibraryUndoAction) { return std::string(); };
  Observed<std::optional<LibraryMessage>> actionMessage{notifier_};

  // Facts pane, transcript jump and images.
  Observed<bool> factsPaneShown{notifier_, true};
  Observed<FactsPaneView> factsPaneView{notifier_, FactsPaneView::record};
  Observed<std::optional<base::UUID>> selectedImage{notifier_};
  Observed<std::set<base::UUID>> selectedImages{notifier_};
  ObservedAlways<std::optional<ImagesPlaced>> imagesPlaced{notifier_};
  bool imagesViewFocused = false;
  std::set<base::UUID> loggedMissingImages;

  // Request hooks the window fills in; an unset optional hook is skipped.
  std::function<void(const base::UUID&)> askToRemoveScreenRecording;
  std::function<void()> openDownloadedRecordings;
  std::function<void(const base::UUID&)> askToRemoveCameraRecording;
  std::function<void()> openSettings;
  std::function<void()> openTranscriptionSettings;
  std::function<void(const base::UUID&)> presentImage;
  std::function<void(const base::UUID&)> askToRemoveImage;

  // Screens and the people screens.
  Observed<LibraryScreen> screen{notifier_, LibraryScreen::records};
  // The people and series screens' model and the removal of a person from the open record
  // (core/People), made over the running program by whoever makes this model
  // (`LibraryPeople::attach`); none where only the records are shown.
  std::shared_ptr<LibraryPeople> libraryPeople;

  // Media of the open record.
  // The hint shown while a drag hovers over the window, and the drops themselves.
  std::shared_ptr<LibraryDrops> drops;
  // Counters of this run, for diagnostics.
  std::int64_t screenRecordingsRemoved = 0;
  std::int64_t screenBytesFreed = 0;
  std::int64_t cameraRecordingsRemoved = 0;
  std::int64_t stillsSaved = 0;
  std::function<void(const base::Bytes&)> stillWasSaved;
  Observed<bool> videoPaneHidden{notifier_, false};
  Observed<bool> stillRefused{notifier_, false};
  Observed<bool> screenshotNotKept{notifier_, false};
  Observed<LibraryScreenshot> screenshot{notifier_};

  // Store messages, freshness of the open record, panes and caches.
  Observed<bool> rebuiltClosed{notifier_, false};
  Observed<std::optional<double>> videoPaneProportion{notifier_};

  // The opened record. Assigning a value of another record, or none, also stops playback from
  // starting by itself when downloaded audio arrives.
  const std::optional<OpenRecord>& open() const { return open_.get(); }
  void setOpen(std::optional<OpenRecord> record);
};

}  // namespace tallowmere
