#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/FileLocks.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/FolderAccessHold.hpp"
#include "core/Recordings/FolderStamp.hpp"
#include "core/Recordings/FoundRecording.hpp"
#include "core/Recordings/RecordingScan.hpp"
#include "core/Recordings/RecordingStoreLog.hpp"
#include "core/Recordings/ScanTrigger.hpp"
#include "core/Recordings/WatchedFolder.hpp"
#include "core/Settings/RecordingFolderBookmark.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

class OwnWrites;
class RecordFolderListing;
class Trash;
class SessionClock;
class TranscriptStore;

// The one object that knows where recordings live: the own storage folder and the folders the
// person chose. It hands out the folder of a new recording, holds folder access for other
// components, walks the folders (repairing interrupted recordings on the way) and changes the
// chosen folder. It keeps no list of recordings: every answer comes from the folders as they are.
//
// Used from any thread. `lock_` guards the small state below; the process-wide folders lock makes
// every read-modify-write of the chosen-folder list atomic (it may be held while `lock_` is taken,
// never the reverse).
class RecordingStore {
 public:
  using Path = std::filesystem::path;

  using FolderAccessHold = tallowmere::FolderAccessHold;

  struct NewRecordingPlace {
    Path folder;
    bool chosenFolderIsUnreachable = false;
    bool operator==(const NewRecordingPlace&) const = default;
  };

  // What the transcript documents say of a finished record folder. Injected so that tests of the
  // walk need no transcripts; `over` gives the readers of the real documents. Absent readers read
  // nothing.
  struct TranscriptReaders {
    std::function<TranscriptionState(const Path& folder, const RecordingDetails&)> state;
    std::function<std::optional<SavedTranscript>(const Path& folder)> savedTranscript;

    static TranscriptReaders over(std::shared_ptr<const TranscriptStore> transcripts);
    // What `over`'s state reader answers for one folder.
    static TranscriptionState stateIn(const Path& folder, const RecordingDetails& details,
                                      const TranscriptStore& transcripts);
  };

  // The finished records whose documents the caller already holds as they were at a stamp
  // (`FolderStamp`), by id: a folder whose stamp is still that one, or whose stamp differs but
  // whose documents' contents are the known ones (a folder copied elsewhere), is listed with its
  // details only, its transcript documents not read. Asked once per scan, on the scan's thread.
  using KnownFolders = std::function<std::map<base::UUID, FolderStamp::Known>()>;

  // Whether a scan reads the transcript documents of the finished folders it must read, or lists
  // them in `Scan::unread` for whoever takes the scan to read one at a time: a library adopted
  // whole then never has every record's result and transcript in memory at once. `readAFew`
  // reads those of `documentsReadAtMost` records and lists the rest, for a taker that reads them
  // (the store's reconciliation): however many folders look changed (a library copied elsewhere,
  // written by another program), its memory stays that of a few records. In that order, each
  // reads more than the one before.
  enum class Documents { leftUnread, readAFew, read };
  static constexpr std::size_t documentsReadAtMost = 32;

  using Scan = RecordingScan;

  // What one folder walk adds up.
  struct WalkTotals {
    std::int64_t recovered = 0;
    std::int64_t mismatched = 0;
    std::map<base::UUID, TranscriptionState> states;
    std::map<base::UUID, bool> audioPresent;
    std::map<base::UUID, SavedTranscript> oldRecords;
    std::map<base::UUID, std::string> stamps;
    std::map<base::UUID, std::string> contents;
    std::set<base::UUID> unchanged;
    std::set<base::UUID> sameContents;
    std::set<base::UUID> unread;
    Documents documents = Documents::read;
    // What the caller knows, asked when the scan began (empty for a walk of its own).
    std::map<base::UUID, FolderStamp::Known> known;
    // Record folders passed over unlisted because they hold the recording being captured: a folder
    // holding one still holds a recording.
    std::int64_t leftOut = 0;
  };

  // A recorded track implying more than this is damaged, not a recording.
  static constexpr double longestRecoverableSeconds = 7 * 24 * 3600;
  // How far past what its details last said a recording may have run before a crash.
  static constexpr double plausibleMarginSeconds = 60;
  // The longest an interrupted recording can have lasted, from its details.
  static double longestPlausibleSeconds(const RecordingDetails& details);

  // A recovery rewrites a record's details under that file's lock in `locks`, so that two scans
  // meeting one interrupted folder, by whatever path, repair it once.
  RecordingStore(Path ownStorage, std::shared_ptr<RecordingFolderList> folders, std::shared_ptr<FolderAccess> access,
                 std::shared_ptr<RecordingStoreLog> log, base::UUID userID, std::shared_ptr<const SessionClock> clock,
                 std::shared_ptr<base::FileLocks> locks, TranscriptReaders transcripts = {},
                 CAFWriter::FreeSpace freeSpace = CAFWriter::systemFreeSpace());
  RecordingStore(const RecordingStore&) = delete;
  RecordingStore& operator=(const RecordingStore&) = delete;

  const Path& ownStorage() const { return ownStorage_; }
  const base::UUID& userID() const { return userID_; }

  // Access for a record folder lying directly in a chosen folder; a hold that does nothing otherwise.
  FolderAccessHold holdAccess(const Path& recordFolder);
  // The folders records lie in: the program's own storage and every recordings folder of the
  // list that can be resolved now.
  std::vector<Path> recordingsFolders() const;
  // The first "current" folder; the own storage folder when there is none or it cannot be reached.
  NewRecordingPlace folderForNewRecording() const;
  // Makes the record folder of a recording started at `start` inside `in`: the name from the start
  // moment, claimed by a make-folder call that fails on an existing name, then numbered 2, 3, ...
  // The folder is known as made here before it exists on disk, so a scan that lists it before the
  // recording's first details are written leaves it alone.
  [[nodiscard]] base::files::FileResult<Path> makeRecordFolder(const Path& in, const Timestamp& start);
  // Called with each record folder `makeRecordFolder` made, as soon as it exists on disk and before
  // the call returns: a test puts a scan in that moment.
  void setAfterRecordFolderMade(std::function<void(const Path&)> made);

  void setActiveRecording(const std::optional<base::UUID>& id);
  std::optional<base::UUID> activeRecording() const;
  void setHoldCount(std::function<std::int64_t()> reader);
  void setKnownFolders(KnownFolders known);
  // The shared memory of the program's own writes: the details the store writes (recoveries,
  // transcription requests) are noted there first, so that the folder watch does not wake for them.
  void setOwnWrites(std::shared_ptr<OwnWrites> ownWrites);
  // Where a scan moves the record folders of starts cut short before any audio; without one
  // (or when it fails) their few files are removed instead.
  void setTrash(std::shared_ptr<Trash> trash);

  // Walks every folder; never fails. `active` (else the store's active recording) is left alone.
  Scan scan(const std::optional<base::UUID>& active, bool includingActive, ScanTrigger trigger,
            Documents documents = Documents::read);
  // The walk of one folder, sorted by name. Without `active`, the store's active recording is read
  // for each folder, after its details.
  std::vector<FoundRecording> recordings(const Path& in, const std::optional<base::UUID>& active, bool includingActive,
                                         WalkTotals& totals);
  // What one finished record folder's transcript documents say, read with the store's readers as a
  // scan reads them into `Scan::states` and `Scan::oldRecords`: for a taker of `Scan::unread` that
  // reads them one record at a time.
  TranscriptionState stateOf(const Path& recordFolder, const RecordingDetails& details) const;
  std::optional<SavedTranscript> savedTranscriptOf(const Path& recordFolder) const;
  // Logs one unreadable record folder, once per key for the life of the store.
  void report(marlowgate::FormatFailure failure, const std::optional<marlowgate::LocalDateTime>& started,
              const std::string& key);
  // Finishes an interrupted recording: brings both capture tracks to the longer one's length and
  // writes the details. Nothing when the details could not be written: the folder is then still
  // interrupted on disk, and the next scan tries again.
  std::optional<RecordingDetails> recover(const Path& recordFolder, const RecordingDetails& details);

  // Sets (or, with nothing, clears) the folder for new recordings; earlier folders that still hold
  // recordings stay in the list as "earlier".
  void choose(const std::optional<Path>& folder);
  bool hasWaitingRecording(const Path& in);
  struct TranscribeRequest {
    RecordingDetails details;
    Path folder;
  };
  std::optional<TranscribeRequest> markTranscribeRequested(const base::UUID& recordingID);

 private:
  Timestamp now() const;
  // Recovers one interrupted folder unless another scan is doing so; then re-reads it.
  RecordingDetails recoverOnce(const Path& recordFolder, const RecordingDetails& details, WalkTotals& totals);
  void fillFacts(const RecordFolderListing& listing, const RecordingDetails& details, const std::string& stamp,
                 WalkTotals& totals);
  bool writeDetails(const RecordingDetails& details, const Path& recordFolder);
  // A record folder this store made in this run: its recording may be starting in it right now.
  bool madeHere(const Path& recordFolder) const;
  // Takes away a folder left by a start cut short (see `UnstartedRecord`) and logs it once.
  void takeAwayUnstarted(const Path& recordFolder, const std::optional<base::UUID>& leaveAlone);

  const Path ownStorage_;
  const std::shared_ptr<RecordingFolderList> folders_;
  const std::shared_ptr<FolderAccess> access_;
  const std::shared_ptr<RecordingStoreLog> log_;
  const base::UUID userID_;
  const std::shared_ptr<const SessionClock> clock_;
  const std::shared_ptr<base::FileLocks> locks_;
  const TranscriptReaders transcripts_;
  const CAFWriter::FreeSpace freeSpace_;

  mutable std::mutex lock_;
  std::set<std::string> reported_;
  bool reportedMismatch_ = false;
  std::optional<base::UUID> activeID_;
  std::function<std::int64_t()> holdCountReader_;
  KnownFolders knownFolders_;
  std::shared_ptr<OwnWrites> ownWrites_;
  std::shared_ptr<Trash> trash_;
  std::set<Path> madeFolders_;
  std::function<void(const Path&)> afterRecordFolderMade_;
};

}  // namespace tallowmere
