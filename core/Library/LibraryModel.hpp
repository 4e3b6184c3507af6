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
class LibraryNaming;
class LibraryNamingField;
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
// when the value differs (a few tell on every assignment); plain fields tell nobody. The parts
// of the model live in files of their own: LibraryModel.cpp (construction, window shown and
// closed), LibraryModelMessages.cpp (messages and undo steps), LibraryModelList.cpp (the records
// list and day groups), LibraryModelStates.cpp (record states), LibraryModelLines.cpp (the open
// record's lines, lanes and panes).
class LibraryModel : public std::enable_shared_from_this<LibraryModel> {
 public:
  template <typename T>
  using Observed = base::Observed<T>;
  template <typename T>
  using ObservedAlways = base::Observed<T, base::Notify::always>;
  using Path = std::filesystem::path;

  // The turn pinned at the top of the scrolled transcript.
  struct PinnedRun {
    std::int64_t index = 0;  // among the display lines
    DisplayLine::Turn turn;
    double push = 0;  // 0, or negative while the next run's head pushes the label up
    bool operator==(const PinnedRun&) const = default;
  };
  // A request to scroll the transcript to a line; a new generation repeats it for the same line.
  struct JumpRequest {
    std::int64_t line = 0;
    std::int64_t generation = 0;
    bool operator==(const JumpRequest&) const = default;
  };
  struct ImagesPlaced {
    std::int64_t placed = 0;
    std::int64_t later = 0;
  };
  // The store row facts of the open record when it was read.
  struct OpenedFrom {
    Timestamp details;
    std::optional<Timestamp> transcript;
    RecordRow::State state = RecordRow::State::waiting;
    RecordRow::Availability availability = RecordRow::Availability::present;
  };
  struct LaneSpansKept {
    std::optional<base::UUID> record;
    std::int64_t version = 0;
    std::map<base::UUID, std::vector<SecondsRange>> spans;
  };
  struct LinesAndSpeakers {
    std::vector<DisplayLine> lines;
    std::set<std::string> speakers;  // lower-cased cleaned names; "" for the person's own voice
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

  // ---- lines, lanes and panes of the open record
  LinesAndSpeakers linesAndSpeakers(const RecordingDetails& details, const Transcript& transcript) const;
  static std::optional<OpenRecord::Body> body(const LibraryRowState& state,
                                              const std::optional<std::vector<DisplayLine>>& lines);
  // Stretches in which the computer's own audio was not recorded.
  static std::vector<SecondsRange> systemOff(const RecordingDetails& details);
  static std::vector<MicrophoneStretch> microphoneStretches(const RecordingDetails& details);
  // The open record's lines as they stand; valid until the open record changes.
  const std::vector<DisplayLine>& shownLines() const;
  const std::map<base::UUID, std::vector<SecondsRange>>& laneSpans();
  void setLanesExpanded(bool expanded);
  // Clamped into 0 to 1; `record` says whether the change ends a drag and so is a usage event.
  void setVideoPaneProportion(std::optional<double> proportion, bool record);
  void setPinnedRun(const std::optional<PinnedRun>& run);
  void setEditingInPinned(bool editing);
  std::optional<KillSwitch> namesKillSwitch() const;
  std::optional<KillSwitch> engineKillSwitch() const;

  // ---- selecting and opening a record (LibraryModelOpening.cpp)
  // Makes that record (or none) the only selection and opens it; a source records where it was
  // opened from.
  void select(const std::optional<base::UUID>& id, std::optional<OpenSource> from = std::nullopt);
  // The list's selection: several records select without opening one.
  void selectRecords(const std::set<base::UUID>& ids);
  bool selectsSeveral() const { return selectedRecords->size() > 1; }
  // Builds `open` again for `selection` from its store row and files, once every record-file
  // write queued before has run.
  void reopen();
  // Brings `open` in step after the store snapshot, the transcription queue, the recording or the
  // imports changed; rereads no file while the row's stamps are those the record was opened from.
  void refreshOpen();
  // Holds access to the record folder of an image file inside it; the caller releases it.
  FolderAccessHold holdAccessToImage(const Path& image);

  // ---- following playback (LibraryModelPlayback.cpp)
  bool showsPlayer() const;
  void togglePlayback();
  // Moves the playhead there and follows it again.
  void clickTurn(double at);
  void playFrom(double at);
  // The person scrolled the transcript by hand.
  void userScrolled();
  // The index of the turn line at the playhead.
  std::optional<std::int64_t> currentTurn() const;
  double previousTurnStart(double before) const;
  double nextTurnStart(double after) const;

  // ---- recording files of a record (LibraryModelRecordingFiles.cpp)
  // The open record's recording-file rows, read again only when the store wrote such rows.
  const std::vector<RecordingFileRow>& openRecordingFiles();
  // Where a recording file of a record can be read: in its folder, or a downloaded copy. Nothing
  // for a name that is not one plain file name, or for a file of another computer not here.
  std::optional<Path> recordingFile(const std::string& fileName, const base::UUID& record, const Path& folder);
  // The record's audio track files, every one found, in track order; nothing when one is missing.
  std::optional<std::vector<Path>> tracks(const base::UUID& record, const Path& folder);
  // The open record's files of those kinds made on another computer and not here.
  std::vector<RecordingFileRow> awayFiles(const std::set<SyncObjectKind>& kinds);
  std::optional<RecordingPlace> recordingPlace(SyncObjectKind kind);
  // Whether the open record's audio is still elsewhere; then nothing plays now. Starts fetching
  // it when the program can; for `play` it plays once every track is here.
  bool fetchAwayAudio(DownloadReason reason);
  // Starts fetching one recording file from the service, unless this window fetches it already or
  // nothing can fetch. Fetched audio of the record still open reloads the player.
  void fetchRecording(const base::UUID& fileID, DownloadReason reason);
  // The open record's files of a kind that are not here: audio plays (fetched first); screen and
  // camera videos are fetched.
  void fetchRecording(SyncObjectKind kind);
  void playRecording();
  // Stamps the record's downloaded copies as played now.
  void notePlayed(const base::UUID& record);

  // ---- turn selection (LibraryModelTurns.cpp)
  // The index of every turn line of the open record, in line order.
  std::vector<std::int64_t> turnIDs() const;
  std::vector<DisplayLine::Turn> selectedTurnLines() const;
  std::set<base::UUID> selectedVoices() const;
  void selectTurn(std::int64_t index, bool extending, bool toggling);
  void selectAllTurns();
  // `by` +1 for the next turn, -1 for the one before.
  void moveSelection(std::int64_t by, bool extending);
  void clearTurnSelection();
  // Prunes the selection after the open record's lines were rebuilt.
  void keepTurnSelection();
  void recordTurnsCopied(CopyScope scope);

  // ---- editing a record's details (LibraryModelDetails.cpp)
  // Reads the record's details, lets `change` edit them, stamps and writes them back, all on the
  // record-file writer queue, so no other writer's change in between is lost. True when written;
  // a failed write has been shown to the person.
  bool changeDetails(const base::UUID& id, const std::function<void(RecordingDetails&)>& change);
  // The writer-queue block every details edit shares: reads the details in `folder`, lets `change`
  // edit them (false: nothing to change) and writes them back stamped. The written details, or
  // nothing when unread, unchanged or not written (a failed write has been shown to the person).
  std::optional<RecordingDetails> editDetailsFile(const base::UUID& id, const Path& folder,
                                                  const std::function<bool(RecordingDetails&)>& change);

  // ---- record acts (LibraryModelActs.cpp)
  // Gives the open record a new title, trimmed; undoable.
  void renameRecord(const std::string& title);
  // The same for the record a title draft was begun on, which may no longer be the open one.
  void renameRecord(const base::UUID& id, const std::string& title);
  // Asks for the transcription of the open record when it stopped at the maximum length.
  void transcribeStoppedRecording();
  // Tries a listed record's transcription again, whatever its state.
  void retryTranscription(const base::UUID& id, RetrySource from);
  // The state of the selected record's Markdown copy; none when there is nothing to tell.
  std::optional<CopyLine> copyLine();
  // The versions sync kept beside the open record's documents when two computers changed them at
  // once, oldest first; read from its folder each time.
  std::vector<ConflictCopy> conflictCopies() const;
  // The file of a record's copy (the selected record's when none is given), when written and there.
  std::optional<Path> copyLocation(std::optional<base::UUID> id = std::nullopt) const;
  // The name of the folder holding a record's copy, once a copy was written.
  std::optional<std::string> copyFolderName(const base::UUID& id) const;

  // ---- panes of the window (LibraryModelLines.cpp)
  void setFactsPaneShown(bool shown);
  void setFactsPaneView(FactsPaneView view);
  void setVideoPaneHidden(bool hidden);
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
  friend class LibraryNaming;
  friend class LibraryNamingField;
  friend class LibraryOutput;
  friend class LibraryRecords;
  friend class LibrarySharing;

  explicit LibraryModel(std::shared_ptr<LibraryApp> app);
  Settings settings() const;
  Timestamp now() const;
  void close();
  bool audioHere(const base::UUID& id, const Path& folder);
  void syncPlayer();
  void followAnchor();
  void rename(const base::UUID& id, const std::string& title, const std::string& actionName);
  void writeFailed();
  // The transcription result the named transcript of the open record was made from.
  std::optional<base::UUID> shownResult() const;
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
  // A fetch of this window ended: audio of the record open at its start, now all here, is
  // loaded and played when the person asked.
  void fetchEnded(const base::UUID& fileID, RecordingFetchOutcome outcome, const std::optional<base::UUID>& openedWith,
                  bool audio);

  // Declared before every observed field, which tells it of changes.
  base::ChangeNotifier notifier_;
  std::shared_ptr<LibraryApp> app_;
  UndoManager undoManager_;
  UndoTarget mergeUndoTarget_;
  std::map<base::UUID, UndoTarget> recordUndoTargets_;  // a node each: the addresses stay
  std::uint64_t messageShown_ = 0;                      // the clearing of an older message finds a newer count
  struct RecordingFilesRead {
    base::UUID record;
    std::int64_t version = 0;
    std::vector<RecordingFileRow> rows;
  };
  std::optional<RecordingFilesRead> recordingFilesRead_;
  std::uint64_t imagesPlacedShown_ = 0;  // the clearing of an older outcome finds a newer count
  std::uint64_t stillRefusals_ = 0;
  Observed<std::optional<OpenRecord>> open_{notifier_};
  // The parts, made in the constructor's body once every field is there.
  std::unique_ptr<LibraryNaming> naming_;
  std::unique_ptr<LibraryNamingField> namingField_;
  std::unique_ptr<LibrarySharing> sharing_;
  std::unique_ptr<LibraryOutput> output_;
  std::unique_ptr<LibraryRecords> records_;

 public:
  // ---- fields, in the order of the window's concerns
  // Core, selection and playback.
  std::optional<FolderAccessHold> hold;  // the open record's folder
  std::function<std::string(LibraryUndoAction)> undoActionName = [](LibraryUndoAction) { return std::string(); };
  Observed<std::optional<base::UUID>> selection{notifier_};
  Observed<std::set<base::UUID>> selectedRecords{notifier_};
  Observed<std::optional<LibraryMessage>> actionMessage{notifier_};
  std::map<base::UUID, double> playheads;  // the last playback place of each record played
  Observed<bool> following{notifier_, true};
  // Set to false whenever `open` is assigned a value of another record, or none.
  Observed<bool> playWhenFetched{notifier_, false};
  // The fraction fetched of each recording file being downloaded, by the file's row id.
  Observed<std::map<base::UUID, double>> recordingFetches{notifier_};

  // Fills in each turn's voice state from the naming of the open record (`VoiceStates`).
  std::function<std::vector<DisplayLine>(std::vector<DisplayLine>)> withStates;

  // Facts pane, transcript jump and images.
  Observed<bool> factsPaneShown{notifier_, true};
  Observed<FactsPaneView> factsPaneView{notifier_, FactsPaneView::record};
  Observed<std::optional<JumpRequest>> jumpRequest{notifier_};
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

  // Transcript lines and turn selection.
  Observed<std::optional<PinnedRun>> pinnedRun{notifier_};
  Observed<bool> editingInPinned{notifier_, false};
  Observed<std::int64_t> linesVersion{notifier_, 0};
  // The stamp of the transcript the model itself wrote from memory.
  std::optional<Timestamp> heldWrite;
  Observed<std::set<std::int64_t>> selectedTurns{notifier_};
  Observed<std::optional<std::int64_t>> selectionAnchor{notifier_};
  std::optional<std::int64_t> selectionEnd;
  std::optional<base::UUID> selectionResult;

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
  ObservedAlways<std::optional<OpenedFrom>> openedFrom{notifier_};
  Observed<std::optional<double>> videoPaneProportion{notifier_};
  Observed<bool> lanesExpanded{notifier_, true};
  std::optional<LaneSpansKept> laneSpansKept;

  // The opened record. Assigning a value of another record, or none, also stops playback from
  // starting by itself when downloaded audio arrives.
  const std::optional<OpenRecord>& open() const { return open_.get(); }
  void setOpen(std::optional<OpenRecord> record);
};

}  // namespace tallowmere
