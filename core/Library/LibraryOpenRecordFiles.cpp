// Where a record's tracks and videos are: in its folder, or, for a record made on another
// computer, on the service or downloaded.
#include "core/Library/LibraryOpenRecord.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "base/MainQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Formats/PlainFileName.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Playback/RecordPlayer.hpp"

namespace tallowmere {

namespace {

using FileState = RecordingFileState;

// Says who made the file, not whether it is missing: a row already downloaded is still away.
// Callers looking for files to fetch must test the state as well.
bool isAway(const RecordingFileRow& row) { return !row.isOwn() && !row.isDeleted; }

}  // namespace

// Keeps the rows of one record at a time. The reference points into that cache, and a later call
// may replace the rows, so don't hold it across calls that can lead back here. The static empty
// vector gives the reference something to point at when there is nothing to read.
const std::vector<RecordingFileRow>& LibraryOpenRecord::openRecordingFiles() {
  static const std::vector<RecordingFileRow> none;
  if (!model_.open() || !model_.app().hasRecordStore()) return none;
  const auto version = model_.app().recordingFilesVersion();
  // Both the record and the version must match. Rows read for A at version 7 are read again when
  // the version becomes 8, and also when B is opened while it is still 7.
  if (!recordingFilesRead_ || recordingFilesRead_->record != model_.open()->id ||
      recordingFilesRead_->version != version)
    recordingFilesRead_ =
        RecordingFilesRead{model_.open()->id, version, model_.app().recordingFiles(model_.open()->id)};
  return recordingFilesRead_->rows;
}

std::optional<LibraryOpenRecord::Path> LibraryOpenRecord::recordingFile(const std::string& fileName,
                                                                        const base::UUID& record, const Path& folder) {
  // The name comes from documents of other computers: it may only ever name a file in the folder.
  if (!isPlainFileName(fileName)) return std::nullopt;
  const Path here = folder / fileName;
  const auto rows = model_.app().recordingFiles(record);
  auto named = [&](const RecordingFileRow& row) { return row.fileName == fileName; };
  // Without an away row of that name, which includes a record with no rows, the path in the folder
  // is returned without looking whether the file exists. Callers that need the file itself must
  // check, as `audioHere` does.
  if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return named(row) && isAway(row); })) return here;
  // A file made elsewhere may still lie in the record's folder, and that one is preferred to a
  // downloaded copy.
  if (base::files::exists(here)) return here;
  // The row's state alone is not enough: the downloaded copy must also be on disk, or the search
  // goes on to the next row.
  for (const auto& row : rows)
    if (named(row) && row.state == FileState::downloaded && !row.isDeleted)
      if (auto copy = model_.app().downloadedCopy(row); copy && base::files::exists(*copy)) return copy;
  return std::nullopt;
}

std::optional<std::vector<LibraryOpenRecord::Path>> LibraryOpenRecord::tracks(const base::UUID& record,
                                                                              const Path& folder) {
  std::vector<Path> found;
  // A folder without tracks gives an empty list, not none; none means that a track was named but
  // could not be located. One such track drops the whole result, so a caller never gets part of
  // the tracks.
  for (const auto& track : RecordPlayer::tracks(folder)) {
    auto file = recordingFile(track.filename().string(), record, folder);
    if (!file) return std::nullopt;
    found.push_back(*file);
  }
  return found;
}

std::vector<RecordingFileRow> LibraryOpenRecord::awayFiles(const std::set<SyncObjectKind>& kinds) {
  std::vector<RecordingFileRow> away;
  if (!model_.open()) return away;
  const Path folder = model_.open()->folder;
  // A row is left out when its state is `downloaded` or when the file lies in the record's folder.
  // The plain-name test comes before the path is joined, because the name may come from another
  // computer.
  for (const auto& row : openRecordingFiles())
    if (kinds.contains(row.kind) && isAway(row) && row.state != FileState::downloaded &&
        !(isPlainFileName(row.fileName) && base::files::exists(folder / row.fileName)))
      away.push_back(row);
  return away;
}

// Sums up the away files of one kind in a single answer, so the order of the tests is the rule:
// the first that fits wins. One file still on its maker hides a running download, and a running
// download hides an unreadable file. None when no record is open or no file of the kind is away.
std::optional<RecordingPlace> LibraryOpenRecord::recordingPlace(SyncObjectKind kind) {
  if (!model_.open()) return std::nullopt;
  const auto& rows = openRecordingFiles();
  std::vector<RecordingFileRow> away;
  for (const auto& row : rows)
    if (row.kind == kind && isAway(row)) away.push_back(row);
  if (away.empty()) return std::nullopt;
  std::int64_t total = 0;
  for (const auto& row : away) total += row.shownSize();
  auto any = [&](auto&& test) { return std::any_of(away.begin(), away.end(), test); };
  auto inState = [](FileState state) { return [state](const RecordingFileRow& row) { return row.state == state; }; };
  const auto& fetches = *recordingFetches;
  auto fetching = [&](const RecordingFileRow& row) { return fetches.contains(row.id); };

  if (any(inState(FileState::stillOnMaker))) return RecordingPlace{RecordingPlace::StillOnMaker{}};
  // Adds up progress over the files of the kind. With shown sizes 1000 and 500, the first fetched
  // to 0.25 and the second downloaded, `done` is 250 + 500 = 750 of a `total` of 1500. A file
  // neither fetching nor downloaded adds nothing.
  if (any(fetching)) {
    std::int64_t done = 0;
    for (const auto& row : away) {
      if (fetching(row))
        done += std::llround(fetches.at(row.id) * double(row.shownSize()));
      else if (row.state == FileState::downloaded)
        done += row.shownSize();
    }
    return RecordingPlace{RecordingPlace::Downloading{done, total}};
  }
  if (any(inState(FileState::unreadable))) return RecordingPlace{RecordingPlace::Unreadable{}};
  if (any(inState(FileState::noRoom))) return RecordingPlace{RecordingPlace::NoRoom{total}};
  // `away` is not empty here, so this cannot hold for want of files. The time told is the latest
  // among the rows that have one, and stays none when no row has.
  if (std::all_of(away.begin(), away.end(), inState(FileState::downloaded))) {
    std::optional<Timestamp> latest;
    for (const auto& row : away)
      if (row.downloadedAt && (!latest || row.downloadedAt->millisecondsSince1970 > latest->millisecondsSince1970))
        latest = row.downloadedAt;
    return RecordingPlace{RecordingPlace::Downloaded{total, latest}};
  }
  // Looks at the record's rows of other kinds too: a fetch among this kind's files has returned
  // above, so one found here belongs to another kind, and this kind is told as waiting.
  if (std::any_of(rows.begin(), rows.end(), fetching)) return RecordingPlace{RecordingPlace::WaitingToDownload{total}};
  return RecordingPlace{RecordingPlace::NotHere{total}};
}

bool LibraryOpenRecord::fetchAwayAudio(DownloadReason reason) {
  std::vector<base::UUID> missing;
  // The states are listed one by one; a file still on its maker is not among them, so a record
  // whose missing audio is only of that sort gets false.
  for (const auto& row : awayFiles({SyncObjectKind::audio}))
    if (row.state == FileState::onService || row.state == FileState::downloading || row.state == FileState::noRoom ||
        row.state == FileState::unreadable || row.state == FileState::failed)
      missing.push_back(row.id);
  if (missing.empty()) return false;
  // Without a downloader nothing starts, yet the answer is still true, since the audio is
  // elsewhere either way.
  if (model_.app().recordingFetch()) {
    if (reason == DownloadReason::play) playWhenFetched.set(true);
    for (const auto& id : missing) fetchRecording(id, reason);
  }
  return true;
}

void LibraryOpenRecord::fetchRecording(const base::UUID& fileID, DownloadReason reason) {
  // The map doubles as the list of running fetches: a file's entry is made before its thread
  // starts and erased in `fetchEnded`, so a second request in between ends here.
  if (recordingFetches->contains(fileID)) return;
  std::shared_ptr<RecordingFetch> fetch = model_.app().recordingFetch();
  if (!fetch) return;
  // Remembered so that `fetchEnded` can tell whether the person has moved to another record
  // meanwhile.
  const std::optional<base::UUID> openedWith = model_.open() ? std::optional(model_.open()->id) : std::nullopt;
  bool audio = false;
  // The record's other copies stay while this one makes room: its second track must not push
  // out its first.
  std::set<base::UUID> keeping;
  // `audio` stays false for a file that is not among the open record's rows, and its end then
  // leaves the player alone.
  for (const auto& row : openRecordingFiles()) {
    if (row.id == fileID)
      audio = row.kind == SyncObjectKind::audio;
    else
      keeping.insert(row.id);
  }
  recordingFetches.change([&](auto& fetches) { fetches[fileID] = 0; });
  playFetchStopped.set(false);

  // The thread is detached and may outlast the model, so it holds the model weakly and locks it
  // only in blocks posted to the main queue. The queue itself is held by reference and must
  // outlive the thread.
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  base::MainQueue& main = model_.app().mainQueue();
  std::thread([fetch = std::move(fetch), fileID, reason, keeping = std::move(keeping), weak, &main, openedWith,
               audio]() mutable {
    const auto progress = [weak, &main, fileID](double fraction) {
      main.post([weak, fileID, fraction] {
        auto model = weak.lock();
        if (!model || !model->openRecord().recordingFetches->contains(fileID)) return;  // late: the fetch has ended
        model->openRecord().recordingFetches.change([&](auto& fetches) { fetches[fileID] = fraction; });
      });
    };
    // Blocks this thread until the fetch ends. Progress reaches the model through the main queue,
    // since its fields belong to the main thread.
    const RecordingFetchOutcome outcome = fetch->fetch(fileID, reason, keeping, progress);
    fetch.reset();  // the downloader is let go before the main thread hears of the end
    main.post([weak, fileID, outcome, openedWith, audio] {
      if (auto model = weak.lock()) model->openRecord().fetchEnded(fileID, outcome, openedWith, audio);
    });
  }).detach();
}

void LibraryOpenRecord::fetchEnded(const base::UUID& fileID, RecordingFetchOutcome outcome,
                                   const std::optional<base::UUID>& openedWith, bool audio) {
  // Comes before any return, so that the file can be asked for again however the fetch ended.
  recordingFetches.change([&](auto& fetches) { fetches.erase(fileID); });
  const std::optional<base::UUID> openNow = model_.open() ? std::optional(model_.open()->id) : std::nullopt;
  if (outcome != RecordingFetchOutcome::downloaded) {
    // What the fetch ran into shows through the row it wrote; a play waited for in vain is over,
    // and one cut short on the way is told, to be tried again.
    if (openNow == openedWith) {
      // A fetch that ends after another record was opened does not get here, so it cannot call off
      // a play the person asked for on the new record.
      if (outcome == RecordingFetchOutcome::failed && *playWhenFetched) playFetchStopped.set(true);
      playWhenFetched.set(false);
    }
    return;
  }
  // While another track is still away, this end does nothing more; the end that finds none missing
  // does the loading for them all.
  if (!audio || !openNow || openNow != openedWith || !awayFiles({SyncObjectKind::audio}).empty()) return;
  OpenRecord record = *model_.open();
  if (!record.audioHere && audioHere(record.id, record.folder)) {
    // A record that shows its player only with its tracks here shows it from now on.
    record.audioHere = true;
    model_.setOpen(record);
  }
  LibraryPlayer& player = model_.app().player();
  // Two tracks whose fetches end together each find every track here: the first end loads and
  // plays them, and the second must not load them again under the sound.
  if (player.isPlaying() && player.loadedRecordID() == record.id) return;
  // Loads the tracks from where they are now and hands over the player's present position.
  player.open(record.id, record.folder, record.length, player.position(), tracks(record.id, record.folder));
  // Audio fetched for another reason than playing is loaded but not started. The wish is cleared
  // before `toggle`, so one request starts the sound once.
  if (!*playWhenFetched) return;
  playWhenFetched.set(false);
  model_.lines().following.set(true);
  notePlayed(record.id);
  player.toggle();
}

void LibraryOpenRecord::fetchRecording(SyncObjectKind kind) {
  if (kind == SyncObjectKind::audio) {
    // `togglePlayback` works both ways, so it is called only when nothing plays; asking to play
    // must not stop the sound.
    if (!model_.app().player().isPlaying()) model_.lines().togglePlayback();
    return;
  }
  if (!model_.open() || !model_.app().hasRecordStore()) return;
  std::vector<base::UUID> missing;
  // The ids are gathered before any fetch starts, because `fetchRecording` calls
  // `openRecordingFiles` itself, which may replace the rows this loop walks over.
  for (const auto& row : openRecordingFiles())
    if (row.kind == kind && isAway(row) && row.state != FileState::downloaded) missing.push_back(row.id);
  for (const auto& id : missing) fetchRecording(id, DownloadReason::play);
}

void LibraryOpenRecord::playRecording() {
  if (!model_.app().player().isPlaying()) model_.lines().togglePlayback();
}

void LibraryOpenRecord::notePlayed(const base::UUID& record) {
  if (!model_.app().hasRecordStore()) return;
  // Taken once, so that the copies of one record carry the same played time.
  const Timestamp moment = host_.now();
  for (const auto& row : model_.app().recordingFiles(record))
    if (row.source == RecordingFileSource::downloaded) model_.app().markPlayed(row.id, moment);
}

}  // namespace tallowmere
