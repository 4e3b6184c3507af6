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
#include "core/Library/LibraryPartHost.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Library/LibraryUndoAction.hpp"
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

namespace tallowmere {

class LibraryApp;
class LibraryLines;
class LibraryMedia;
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
class LibraryModel : public std::enable_shared_from_this<LibraryModel>, private LibraryPartHost {
 public:
  template <typename T>
  using Observed = base::Observed<T>;
  template <typename T>
  using ObservedAlways = base::Observed<T, base::Notify::always>;
  using Path = std::filesystem::path;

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
  // The open record's media: images, screenshots, stills, placing, videos, imports and drops.
  LibraryMedia& media() { return *media_; }
  const LibraryMedia& media() const { return *media_; }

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

 private:
  explicit LibraryModel(std::shared_ptr<LibraryApp> app);

  // ---- what the parts are lent (LibraryPartHost)
  Settings settings() const override;
  Timestamp now() const override;
  bool isFresh() override { return !undoManager_.isUndoing() && !undoManager_.isRedoing(); }
  void forgetDeleted(const base::UUID& recordID) override;
  void forgetUndoOf(const base::UUID& recordID) override;
  std::shared_ptr<LibraryApp> sharedApp() const override { return app_; }

  // Declared before every observed field, which tells it of changes.
  base::ChangeNotifier notifier_;
  std::shared_ptr<LibraryApp> app_;
  UndoManager undoManager_;
  UndoTarget mergeUndoTarget_;
  std::map<base::UUID, UndoTarget> recordUndoTargets_;  // a node each: the addresses stay
  std::uint64_t messageShown_ = 0;                      // the clearing of an older message finds a newer count
  Observed<std::optional<OpenRecord>> open_{notifier_};
  // The parts, made in the constructor's body once every field is there.
  std::unique_ptr<LibraryNaming> naming_;
  std::unique_ptr<LibraryNamingField> namingField_;
  std::unique_ptr<LibrarySharing> sharing_;
  std::unique_ptr<LibraryOutput> output_;
  std::unique_ptr<LibraryMedia> media_;
  std::unique_ptr<LibraryRecords> records_;
  std::unique_ptr<LibraryOpenRecord> openRecord_;
  std::unique_ptr<LibraryLines> lines_;

 public:
  // ---- fields, in the order of the window's concerns
  // Core, selection and playback.
  std::function<std::string(LibraryUndoAction)> undoActionName = [](LibraryUndoAction) { return std::string(); };
  Observed<std::optional<LibraryMessage>> actionMessage{notifier_};

  // Facts pane and video pane.
  Observed<bool> factsPaneShown{notifier_, true};
  Observed<FactsPaneView> factsPaneView{notifier_, FactsPaneView::record};
  Observed<bool> videoPaneHidden{notifier_, false};

  // Request hooks the window fills in; an unset optional hook is skipped.
  std::function<void()> openDownloadedRecordings;
  std::function<void()> openSettings;
  std::function<void()> openTranscriptionSettings;

  // Screens and the people screens.
  Observed<LibraryScreen> screen{notifier_, LibraryScreen::records};
  // The people and series screens' model and the removal of a person from the open record
  // (core/People), made over the running program by whoever makes this model
  // (`LibraryPeople::attach`); none where only the records are shown.
  std::shared_ptr<LibraryPeople> libraryPeople;

  // Store messages, freshness of the open record, panes and caches.
  Observed<bool> rebuiltClosed{notifier_, false};
  Observed<std::optional<double>> videoPaneProportion{notifier_};

  // The opened record. Assigning a value of another record, or none, also stops playback from
  // starting by itself when downloaded audio arrives.
  const std::optional<OpenRecord>& open() const { return open_.get(); }
  void setOpen(std::optional<OpenRecord> record);
};

}  // namespace tallowmere
