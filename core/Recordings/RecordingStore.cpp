#include "core/Recordings/RecordingStore.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>

#include "base/AbandonedFiles.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/FolderStamp.hpp"
#include "core/Recordings/RecordFolderListing.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Recordings/UnstartedRecord.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace files = base::files;
using marlowgate::FormatFailure;
using Path = RecordingStore::Path;

namespace {

// Every read-modify-write of the chosen-folder list in the process runs under this lock.
std::mutex& foldersLock() {
  static std::mutex lock;
  return lock;
}

Path standardized(const Path& path) {
  Path normal = std::filesystem::absolute(path).lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::optional<Path> withLinksResolved(const Path& path) {
  std::error_code error;
  Path resolved = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return resolved;
}

auto readDetails(const Path& recordFolder) {
  return marlowgate::VersionedFile::read(recordFolder / DetailsStore::fileName, FileKinds::recordingDetails());
}

}  // namespace

RecordingStore::RecordingStore(Path ownStorage, std::shared_ptr<RecordingFolderList> folders,
                               std::shared_ptr<FolderAccess> access, std::shared_ptr<RecordingStoreLog> log,
                               base::UUID userID, std::shared_ptr<const SessionClock> clock,
                               std::shared_ptr<base::FileLocks> locks, TranscriptReaders transcripts,
                               CAFWriter::FreeSpace freeSpace)
    : ownStorage_(std::move(ownStorage)),
      folders_(std::move(folders)),
      access_(std::move(access)),
      log_(std::move(log)),
      userID_(userID),
      clock_(std::move(clock)),
      locks_(std::move(locks)),
      transcripts_(std::move(transcripts)),
      freeSpace_(std::move(freeSpace)) {}

Timestamp RecordingStore::now() const { return Timestamp::inLocalZone(clock_->wallTime()); }

// ---- folders and access ----

RecordingStore::FolderAccessHold RecordingStore::holdAccess(const Path& recordFolder) {
  auto noHold = FolderAccessHold{[] {}};
  auto parent = withLinksResolved(standardized(recordFolder).parent_path());
  if (!parent) return noHold;
  for (const auto& entry : folders_->read()) {
    auto url = access_->resolve(entry.bookmark);
    if (!url) continue;
    if (withLinksResolved(*url) != parent) continue;
    bool started = access_->startAccess(*url);
    if (!started) return noHold;
    auto released = std::make_shared<std::atomic<bool>>(false);
    return FolderAccessHold{[access = access_, url = *url, released] {
      if (!released->exchange(true)) access->stopAccess(url);
    }};
  }
  return noHold;
}

std::vector<RecordingStore::Path> RecordingStore::recordingsFolders() const {
  std::vector<Path> folders{ownStorage_};
  for (const auto& entry : folders_->read())
    if (auto url = access_->resolve(entry.bookmark)) folders.push_back(*url);
  return folders;
}

RecordingStore::NewRecordingPlace RecordingStore::folderForNewRecording() const {
  auto list = folders_->read();
  auto current = std::find_if(list.begin(), list.end(),
                              [](const auto& e) { return e.role == RecordingFolderBookmark::Role::current; });
  if (current == list.end()) return {ownStorage_, false};
  auto url = access_->resolve(current->bookmark);
  if (!url) return {ownStorage_, true};
  return {*url, false};
}

files::FileResult<Path> RecordingStore::makeRecordFolder(const Path& in, const Timestamp& start) {
  if (auto made = files::makeFolders(in); !made) return std::unexpected(made.error());
  // The name is claimed by the make-folder call itself, which fails on any existing name, so two
  // recordings started in the same second can never share a folder.
  constexpr std::int64_t tries = 10'000;
  for (std::int64_t number = 1; number <= tries; ++number) {
    Path folder = in / RecordingFolderName::name(start, number);
    // Noted before the folder exists: a scan listing it between the make and the recording's
    // first details would otherwise take it away as a start cut short.
    bool noted = false;
    std::function<void(const Path&)> made;
    {
      std::lock_guard guard(lock_);
      noted = madeFolders_.insert(folder).second;
      made = afterRecordFolderMade_;
    }
    if (::mkdir(folder.c_str(), 0755) == 0) {
      if (made) made(folder);
      return folder;
    }
    const int error = errno;
    if (noted) {
      // Someone else's folder, or no folder at all: not one this store made.
      std::lock_guard guard(lock_);
      madeFolders_.erase(folder);
    }
    if (error != EEXIST) return std::unexpected(files::FileError{error, "make", folder.string()});
  }
  return std::unexpected(files::FileError{EEXIST, "make", in.string()});
}

void RecordingStore::setAfterRecordFolderMade(std::function<void(const Path&)> made) {
  std::lock_guard guard(lock_);
  afterRecordFolderMade_ = std::move(made);
}

void RecordingStore::setActiveRecording(const std::optional<base::UUID>& id) {
  std::lock_guard guard(lock_);
  activeID_ = id;
}

std::optional<base::UUID> RecordingStore::activeRecording() const {
  std::lock_guard guard(lock_);
  return activeID_;
}

void RecordingStore::setHoldCount(std::function<std::int64_t()> reader) {
  std::lock_guard guard(lock_);
  holdCountReader_ = std::move(reader);
}

void RecordingStore::setKnownFolders(KnownFolders known) {
  std::lock_guard guard(lock_);
  knownFolders_ = std::move(known);
}

void RecordingStore::setOwnWrites(std::shared_ptr<OwnWrites> ownWrites) {
  std::lock_guard guard(lock_);
  ownWrites_ = std::move(ownWrites);
}

bool RecordingStore::writeDetails(const RecordingDetails& details, const Path& recordFolder) {
  std::shared_ptr<OwnWrites> ownWrites;
  {
    std::lock_guard guard(lock_);
    ownWrites = ownWrites_;
  }
  if (ownWrites) ownWrites->note(recordFolder / DetailsStore::fileName);
  return DetailsStore::write(details, recordFolder, userID_).has_value();
}

// ---- scanning ----

RecordingStore::Scan RecordingStore::scan(const std::optional<base::UUID>& active, bool includingActive,
                                          ScanTrigger trigger, Documents documents) {
  double start = clock_->hostSeconds();
  std::function<std::int64_t()> holdCount;
  KnownFolders knownFolders;
  {
    std::lock_guard guard(lock_);
    holdCount = holdCountReader_;
    knownFolders = knownFolders_;
  }
  Scan scan;
  if (holdCount) scan.holdCount = holdCount();

  struct Place {
    Path url;
    std::optional<RecordingFolderBookmark> entry;
  };
  std::vector<Place> places{{ownStorage_, std::nullopt}};
  for (const auto& entry : folders_->read()) {
    if (auto url = access_->resolve(entry.bookmark)) {
      places.push_back({*url, entry});
    } else {
      ++scan.foldersUnreachable;
    }
  }

  WalkTotals totals;
  totals.documents = documents;
  if (knownFolders) totals.known = knownFolders();
  std::vector<RecordingFolderBookmark> emptyEarlier;
  for (const auto& place : places) {
    bool started = access_->startAccess(place.url);
    ++scan.foldersLookedIn;
    scan.lookedIn.push_back({place.url, place.entry.has_value()});
    auto leftOutBefore = totals.leftOut;
    auto found = recordings(place.url, active, includingActive, totals);
    if (place.entry && place.entry->role == RecordingFolderBookmark::Role::earlier && found.empty() &&
        totals.leftOut == leftOutBefore)
      emptyEarlier.push_back(*place.entry);
    std::move(found.begin(), found.end(), std::back_inserter(scan.recordings));
    if (started) access_->stopAccess(place.url);
  }

  if (!emptyEarlier.empty()) {
    std::lock_guard guard(foldersLock());
    auto list = folders_->read();
    auto before = list.size();
    std::erase_if(list, [&](const auto& e) {
      return std::find(emptyEarlier.begin(), emptyEarlier.end(), e) != emptyEarlier.end();
    });
    if (list.size() < before) folders_->write(list);
  }

  std::stable_sort(scan.recordings.begin(), scan.recordings.end(),
                   [](const FoundRecording& a, const FoundRecording& b) { return a.sortKey() > b.sortKey(); });
  scan.states = std::move(totals.states);
  scan.audioPresent = std::move(totals.audioPresent);
  scan.oldRecords = std::move(totals.oldRecords);
  scan.stamps = std::move(totals.stamps);
  scan.contents = std::move(totals.contents);
  scan.unchanged = std::move(totals.unchanged);
  scan.sameContents = std::move(totals.sameContents);
  scan.unread = std::move(totals.unread);
  scan.recovered = totals.recovered;

  if (scan.foldersUnreachable > 0) log_->foldersUnreachable(scan.foldersUnreachable);
  bool logMismatch = false;
  if (totals.mismatched > 0) {
    std::lock_guard guard(lock_);
    logMismatch = !reportedMismatch_;
    reportedMismatch_ = true;
  }
  if (logMismatch) log_->userIDMismatch(totals.mismatched);

  auto milliseconds = std::llround((clock_->hostSeconds() - start) * 1000);
  log_->scanned({static_cast<std::int64_t>(scan.recordings.size()), scan.foldersLookedIn, scan.foldersUnreachable,
                 scan.recovered, trigger, milliseconds, static_cast<std::int64_t>(scan.states.size()),
                 static_cast<std::int64_t>(scan.unread.size())});
  return scan;
}

std::vector<FoundRecording> RecordingStore::recordings(const Path& in, const std::optional<base::UUID>& active,
                                                       bool includingActive, WalkTotals& totals) {
  std::vector<FoundRecording> found;
  auto names = files::listFolder(in);
  if (!names) return found;
  for (const auto& name : *names) {
    Path folder = in / name;
    // One listing answers the walk's questions of this folder. A record folder or details reached
    // through a link could lie anywhere: not ours.
    const auto listing = RecordFolderListing::of(folder);
    if (!listing) continue;
    // What a write cut short by a crash left behind; a write under way holds its file.
    if (listing->holdsTemporaries()) files::removeAbandonedTemporaries(folder);
    if (!listing->hasFile(DetailsStore::fileName)) {
      // Killed during its first details write: an empty folder, which no one else will remove.
      if (UnstartedRecord::isEmptyRecordFolder(folder) && !madeHere(folder)) takeAwayUnstarted(folder, active);
      continue;
    }
    const auto stamp = FolderStamp::of(*listing);
    auto started = RecordingFolderName::startTime(name);
    auto loaded = readDetails(folder);
    if (!loaded) {
      const auto& error = loaded.error();
      if (error.failure == FormatFailure::newerVersion) {
        found.push_back(
            {FoundRecording::NewerVersion{error.envelope ? error.envelope->id : std::nullopt, started, folder}});
      } else {
        found.push_back({FoundRecording::Unreadable{error.failure, started, folder}});
        report(error.failure, started, folder.string());
      }
      continue;
    }
    if (loaded->envelope.userID != userID_) ++totals.mismatched;
    RecordingDetails details = std::move(loaded->record);
    // The running recording is looked up after its details were read: a recording that started
    // while this scan was under way had its id set before it wrote its first details.
    const auto leaveAlone = active ? active : activeRecording();
    bool isLeftAlone = leaveAlone && details.id == *leaveAlone;
    if (!isLeftAlone && UnstartedRecord::holdsNothingRecorded(folder, details)) {
      takeAwayUnstarted(folder, leaveAlone);
      continue;  // not a record, whether or not it could be taken away
    }
    // A start cut short writes its first details before any track, so details listing no track
    // are a recording that never got to record, and are finished as one.
    if (details.state == RecordingDetails::State::recording && !isLeftAlone &&
        (listing->hasFile(trackFileName(RecordingDetails::Source::microphone)) ||
         listing->hasFile(trackFileName(RecordingDetails::Source::system)) || details.tracks.empty())) {
      details = recoverOnce(folder, details, totals);
    }
    fillFacts(*listing, details, stamp, totals);
    if (isLeftAlone && !includingActive) {
      ++totals.leftOut;
    } else {
      found.push_back({FoundRecording::Readable{std::move(details), folder}});
    }
  }
  return found;
}

void RecordingStore::fillFacts(const RecordFolderListing& listing, const RecordingDetails& details,
                               const std::string& stamp, WalkTotals& totals) {
  const Path& folder = listing.folder();
  totals.stamps.insert_or_assign(details.id, stamp);
  const bool finished = details.state == RecordingDetails::State::finished;
  const auto known = totals.known.find(details.id);
  const FolderStamp::Known* knew = known != totals.known.end() ? &known->second : nullptr;
  const bool sameStamp = knew && knew->stamp == stamp;
  // Where the stamp says nothing, the contents do; they are looked at only when something would
  // compare them: a known folder's, or those of documents read now.
  bool sameContents = false;
  if (finished && !sameStamp && ((knew && !knew->contents.empty()) || totals.documents != Documents::leftUnread)) {
    auto contents = FolderStamp::contents(listing);
    sameContents = knew && contents == knew->contents;
    totals.contents.insert_or_assign(details.id, std::move(contents));
  }
  if (finished && (sameStamp || sameContents)) {
    totals.unchanged.insert(details.id);
    if (sameContents) totals.sameContents.insert(details.id);
  } else if (finished && (totals.documents == Documents::leftUnread ||
                          (totals.documents == Documents::readAFew && totals.states.size() >= documentsReadAtMost))) {
    totals.unread.insert(details.id);
  } else if (finished) {
    if (transcripts_.state) totals.states.insert_or_assign(details.id, stateOf(folder, details));
    if (auto saved = savedTranscriptOf(folder)) totals.oldRecords.insert_or_assign(details.id, std::move(*saved));
  }
  auto sources = details.audioSources();
  bool present = !sources.empty();
  for (auto source : sources) {
    if (!listing.hasFile(trackFileName(source))) {
      present = false;
      break;
    }
  }
  totals.audioPresent[details.id] = present;
}

void RecordingStore::report(FormatFailure failure, const std::optional<marlowgate::LocalDateTime>& started,
                            const std::string& key) {
  bool isNew;
  {
    std::lock_guard guard(lock_);
    isNew = reported_.insert(key).second;
  }
  if (isNew) log_->unreadable(failure, started);
}

std::vector<std::string> RecordingStore::Scan::attendeeNames() const {
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (const auto& found : recordings) {
    auto* readable = found.readable();
    if (!readable) continue;
    for (const auto& attendee : readable->details.presentAttendees()) {
      auto key = Attendees::key(attendee.name);
      if (key.empty() || !seen.insert(key).second) continue;
      names.push_back(Attendees::clean(attendee.name));
    }
  }
  return names;
}

std::int64_t RecordingStore::Scan::heldTranscripts() const {
  return std::count_if(states.begin(), states.end(), [](const auto& entry) { return entry.second.isHeld(); });
}

TranscriptionState RecordingStore::stateOf(const Path& recordFolder, const RecordingDetails& details) const {
  return transcripts_.state ? transcripts_.state(recordFolder, details) : TranscriptionState{};
}

std::optional<SavedTranscript> RecordingStore::savedTranscriptOf(const Path& recordFolder) const {
  return transcripts_.savedTranscript ? transcripts_.savedTranscript(recordFolder) : std::nullopt;
}

RecordingStore::TranscriptReaders RecordingStore::TranscriptReaders::over(
    std::shared_ptr<const TranscriptStore> transcripts) {
  return {[transcripts](const Path& folder, const RecordingDetails& details) {
            return stateIn(folder, details, *transcripts);
          },
          [](const Path& folder) { return SavedTranscriptFile::read(folder); }};
}

TranscriptionState RecordingStore::TranscriptReaders::stateIn(const Path& folder, const RecordingDetails& details,
                                                              const TranscriptStore& transcripts) {
  auto origin = details.received ? TranscriptOrigin::received : TranscriptOrigin::own;
  return TranscriptionState::read(folder, origin, transcripts);
}

// ---- recovery ----

void RecordingStore::setTrash(std::shared_ptr<Trash> trash) {
  std::lock_guard guard(lock_);
  trash_ = std::move(trash);
}

bool RecordingStore::madeHere(const Path& recordFolder) const {
  std::lock_guard guard(lock_);
  return madeFolders_.contains(recordFolder);
}

void RecordingStore::takeAwayUnstarted(const Path& folder, const std::optional<base::UUID>& leaveAlone) {
  std::shared_ptr<Trash> trash;
  {
    std::lock_guard guard(lock_);
    trash = trash_;
  }
  bool removed = false;
  {
    // Under the details' lock, and only if what is there now still holds nothing: another scan
    // may have taken it first, or the recording may just have written its first audio.
    std::lock_guard claim(*locks_->of(folder / DetailsStore::fileName));
    auto again = readDetails(folder);
    const bool stillUnstarted = again ? !(leaveAlone && again->record.id == *leaveAlone) &&
                                            UnstartedRecord::holdsNothingRecorded(folder, again->record)
                                      : UnstartedRecord::isEmptyRecordFolder(folder);
    if (!stillUnstarted) return;
    removed = UnstartedRecord::takeAway(folder, trash.get());
  }
  bool isNew;
  {
    std::lock_guard guard(lock_);
    isNew = reported_.insert("unstarted:" + folder.string()).second;
  }
  if (isNew) log_->unstartedRemoved(RecordingFolderName::startTime(folder.filename().string()), removed);
}

RecordingDetails RecordingStore::recoverOnce(const Path& folder, const RecordingDetails& details, WalkTotals& totals) {
  std::lock_guard claim(*locks_->of(folder / DetailsStore::fileName));
  // Another scan may have finished this folder while we waited: read it again.
  auto again = readDetails(folder);
  if (again && again->record.state != RecordingDetails::State::recording) return std::move(again->record);
  const RecordingDetails& current = again ? again->record : details;
  if (auto recovered = recover(folder, current)) {
    ++totals.recovered;
    return std::move(*recovered);
  }
  return current;
}

double RecordingStore::longestPlausibleSeconds(const RecordingDetails& details) {
  // The session rewrites its details at least every 10 s while it records, so the recording ran
  // on for little more than that after the last update; what the details say of its length then
  // and the wall time from its start to that update, less its cuts, both bound it.
  double cuts = 0;
  for (const auto& cut : details.cuts) cuts += std::max(0.0, cut.wallLength.value);
  const double wall = std::chrono::duration<double>(details.updatedAt.date() - details.startedAt.date()).count() - cuts;
  double known = details.length.value;
  if (std::isfinite(wall)) known = std::max(known, wall);
  if (!std::isfinite(known) || known < 0) known = 0;
  return known + plausibleMarginSeconds;
}

std::optional<RecordingDetails> RecordingStore::recover(const Path& folder, const RecordingDetails& details) {
  struct Measured {
    RecordingDetails::Source source;
    Path path;
    CAFWriter::Facts facts;
    double seconds() const { return static_cast<double>(facts.frames) / facts.sampleRate; }
  };
  std::vector<Measured> measured;
  for (auto source : {RecordingDetails::Source::microphone, RecordingDetails::Source::system}) {
    Path path = folder / trackFileName(source);
    auto facts = CAFWriter::inspect(path);
    // A header claiming days of audio is damage, not a recording: it must not make the other
    // track grow to match it.
    if (facts && static_cast<double>(facts->frames) / facts->sampleRate <= longestRecoverableSeconds)
      measured.push_back({source, path, *facts});
  }
  // Tracks are brought to the longest one, but never past what the recording can have lasted:
  // a damaged or crafted track must not make the others grow by days.
  double length = 0;
  for (const auto& m : measured) length = std::max(length, m.seconds());
  length = std::min(length, longestPlausibleSeconds(details));

  RecordingDetails d = details;
  for (const auto& m : measured) {
    const double trackLength = std::max(length, m.seconds());
    auto frames = static_cast<std::int64_t>(std::llround(trackLength * m.facts.sampleRate));
    (void)CAFWriter::repair(m.path, std::max(frames, m.facts.frames), freeSpace_);  // one that fails stays as it was
    auto track = std::find_if(d.tracks.begin(), d.tracks.end(), [&](const auto& t) { return t.source == m.source; });
    if (track == d.tracks.end()) {
      // Made by a start that was cut short before the details listed it.
      RecordingDetails::Track made;
      made.source = m.source;
      made.format = RecordingDetails::AudioFormat::cafPCM16;
      made.sampleRate = static_cast<std::int64_t>(m.facts.sampleRate);
      d.tracks.push_back(made);
      track = std::prev(d.tracks.end());
    }
    track->length = Seconds(trackLength);
    // Listed from the shortest stretch a recording lists: zeros recovery adds never pass for audio.
    if (trackLength - m.seconds() >= TrackWriter::shortestGap) {
      track->silences.push_back({Seconds(m.seconds()), Seconds(trackLength - m.seconds()),
                                 RecordingDetails::Silence::Cause::nothingReceived});
    }
  }
  d.length = Seconds(length);
  d.state = RecordingDetails::State::finished;
  d.endReason = d.maximumReachedAt ? RecordingDetails::EndReason::maximum : RecordingDetails::EndReason::recovered;
  d.updatedAt = now();
  if (!writeDetails(d, folder)) return std::nullopt;
  log_->recovered(length);
  return d;
}

// ---- choosing and requests ----

void RecordingStore::choose(const std::optional<Path>& folder) {
  std::lock_guard guard(foldersLock());
  auto target = folder ? std::optional(standardized(*folder)) : std::nullopt;
  std::vector<RecordingFolderBookmark> kept;
  for (const auto& entry : folders_->read()) {
    auto url = access_->resolve(entry.bookmark);
    if (!url) {
      kept.push_back({RecordingFolderBookmark::Role::earlier, entry.bookmark});
      continue;
    }
    if (target && standardized(*url) == *target) continue;
    if (hasWaitingRecording(*url)) kept.push_back({RecordingFolderBookmark::Role::earlier, entry.bookmark});
  }
  if (folder) {
    if (auto bookmark = access_->makeBookmark(*folder))
      kept.insert(kept.begin(), {RecordingFolderBookmark::Role::current, *bookmark});
  }
  folders_->write(kept);
}

bool RecordingStore::hasWaitingRecording(const Path& in) {
  bool started = access_->startAccess(in);
  WalkTotals dropped;
  auto found = recordings(in, activeRecording(), false, dropped);
  if (started) access_->stopAccess(in);
  return !found.empty() || dropped.leftOut > 0;
}

std::optional<RecordingStore::TranscribeRequest> RecordingStore::markTranscribeRequested(
    const base::UUID& recordingID) {
  auto scanned = scan(std::nullopt, false, ScanTrigger::request);
  for (const auto& found : scanned.recordings) {
    auto* readable = found.readable();
    if (!readable || readable->details.id != recordingID) continue;
    auto hold = holdAccess(readable->folder);
    // Read again: the scan may have walked for a while, and another writer of this file (an edit,
    // a rename) may have written since; its change must not be overwritten with the scan's copy.
    auto fresh = DetailsStore::read(readable->folder);
    if (!fresh || fresh->id != recordingID) {
      hold.release();
      return std::nullopt;
    }
    RecordingDetails details = std::move(*fresh);
    details.transcribeRequestedAt = details.updatedAt = now();
    bool written = writeDetails(details, readable->folder);
    hold.release();
    if (!written) return std::nullopt;
    return TranscribeRequest{std::move(details), readable->folder};
  }
  return std::nullopt;
}

}  // namespace tallowmere
