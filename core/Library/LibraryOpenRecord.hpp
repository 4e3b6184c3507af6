#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/CopyLine.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/OpenSource.hpp"
#include "core/Recordings/FolderAccessHold.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class LibraryModel;
struct ConflictCopy;
struct OpenRecord;
struct RecordingPlace;

// Which record the library window opens and what it does with it: selecting records, building
// the open record from its store row and files and keeping it in step, the record's recording
// files and fetching them, editing its details, and the acts on it (rename, transcribe again,
// its Markdown copy, the copies sync kept). The open record itself is the model's (`open()`).
// Reached through `LibraryModel::openRecord()`; main thread only.
class LibraryOpenRecord : public LibraryPart {
 public:
  using Path = std::filesystem::path;
  // The store row facts of the open record when it was read.
  struct OpenedFrom {
    marlowgate::Timestamp details;
    std::optional<marlowgate::Timestamp> transcript;
    RecordRow::State state = RecordRow::State::waiting;
    RecordRow::Availability availability = RecordRow::Availability::present;
  };

  LibraryOpenRecord(LibraryModel& model, LibraryPartHost& host);

  // ---- selecting and opening a record (LibraryOpenRecordOpening.cpp)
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
  // Shows no record: the folder hold goes and `open` becomes none.
  void close();
  // Holds access to the record folder of an image file inside it; the caller releases it.
  FolderAccessHold holdAccessToImage(const Path& image);

  // ---- recording files of a record (LibraryOpenRecordFiles.cpp)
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

  // ---- editing a record's details (LibraryOpenRecordDetails.cpp)
  // Reads the record's details, lets `change` edit them, stamps and writes them back, all on the
  // record-file writer queue, so no other writer's change in between is lost. True when written;
  // a failed write has been shown to the person.
  bool changeDetails(const base::UUID& id, const std::function<void(RecordingDetails&)>& change);
  // The writer-queue block every details edit shares: reads the details in `folder`, lets `change`
  // edit them (false: nothing to change) and writes them back stamped. The written details, or
  // nothing when unread, unchanged or not written (a failed write has been shown to the person).
  std::optional<RecordingDetails> editDetailsFile(const base::UUID& id, const Path& folder,
                                                  const std::function<bool(RecordingDetails&)>& change);

  // ---- record acts (LibraryOpenRecordActs.cpp)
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
  // Makes this computer's version kept in `copy` the open record's document again, as a new edit
  // that goes to the other computers; the version it replaces is kept aside in its turn
  // (LibraryOpenRecordTakeBack.cpp). False for another computer's version or a copy not there.
  bool takeBack(const ConflictCopy& copy);
  // The file of a record's copy (the selected record's when none is given), when written and there.
  std::optional<Path> copyLocation(std::optional<base::UUID> id = std::nullopt) const;
  // The name of the folder holding a record's copy, once a copy was written.
  std::optional<std::string> copyFolderName(const base::UUID& id) const;

  // ---- fields
  std::optional<FolderAccessHold> hold;  // the open record's folder
  base::Observed<std::optional<base::UUID>> selection;
  base::Observed<std::set<base::UUID>> selectedRecords;
  // Set to false whenever `open` is assigned a value of another record, or none.
  base::Observed<bool> playWhenFetched;
  // A fetch a play waited for stopped short (a cut or stalled answer); cleared when a fetch begins
  // and as `playWhenFetched` is.
  base::Observed<bool> playFetchStopped;
  // The fraction fetched of each recording file being downloaded, by the file's row id.
  base::Observed<std::map<base::UUID, double>> recordingFetches;
  // Tells on every assignment.
  base::Observed<std::optional<OpenedFrom>, base::Notify::always> openedFrom;
  // The stamp of the transcript the model itself wrote from memory.
  std::optional<marlowgate::Timestamp> heldWrite;

 private:
  struct RecordingFilesRead {
    base::UUID record;
    std::int64_t version = 0;
    std::vector<RecordingFileRow> rows;
  };

  bool audioHere(const base::UUID& id, const Path& folder);
  bool audioFetchable(const base::UUID& id);
  // Reads whether the record's audio is here or to be fetched, for a state that plays by its audio.
  void readAudioPlace(OpenRecord& record);
  // A fetch of this window ended: audio of the record open at its start, now all here, is
  // loaded and played when the person asked.
  void fetchEnded(const base::UUID& fileID, RecordingFetchOutcome outcome, const std::optional<base::UUID>& openedWith,
                  bool audio);
  void rename(const base::UUID& id, const std::string& title, const std::string& actionName);
  void writeFailed();

  std::optional<RecordingFilesRead> recordingFilesRead_;
};

}  // namespace tallowmere
