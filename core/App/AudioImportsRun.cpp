// One import, from the facts of its staged copy to its decoded track: the record folder with the
// moved copy and its first details, the decoding off the main thread, and the finished details.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/App/AudioImportEvents.hpp"
#include "core/App/AudioImports.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/Trash.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

// Runs on the main thread, posted by runNext once the worker has read the facts. After the first
// check, each way out either calls finish, goes on to decode or follows a stop that has already
// called finish. Leaving without one of these would keep running_ true, and no waiting file would
// start again.
void AudioImports::factsRead(const std::shared_ptr<Run>& run, const std::optional<AudioImporter::Facts>& facts) {
  // Compared by identity: a stop has reset current_ and may already have started the next file.
  // Calling finish here would end that other import, so a late answer touches nothing.
  if (run != current_) return;  // stopped meanwhile
  const Entry& entry = run->entry;
  if (!links_.modelIsThere()) return finish(entry);
  if (!facts || !facts->hasAudio) {
    refuse(ImportRefusal{ImportRefusal::Undecodable{entry.staged.name}}, entry.staged.kind);
    return finish(entry);
  }
  run->facts = *facts;
  const double maximum = links_.maximumSeconds();
  // A file exactly as long as the limit passes: with a limit of 3600 seconds, 3600.0 is taken and
  // 3600.5 refused. No record folder exists yet, so finish has only the staged copy to remove.
  if (facts->length > maximum) {
    refuse(ImportRefusal{ImportRefusal::TooLong{entry.staged.name, facts->length, maximum}}, entry.staged.kind);
    return finish(entry);
  }
  if (!makeRecord(*run)) {
    refuse(ImportRefusal{ImportRefusal::Undecodable{entry.staged.name}}, entry.staged.kind);
    // makeRecord starts the folder access before the steps that can fail, so it is given back
    // here.
    endAccess(*run);
    return finish(entry);
  }

  set(active_, entry.recordID);
  setProgress(0);
  // The watch is told to leave the folder alone before the store hears of the record in it.
  links_.importFolder(run->recordFolder);
  links_.detailsWritten(run->details, run->recordFolder);
  if (entry.first) {
    // The store holds the new record before the caller is told to show it.
    links_.waitForStore();
    if (onFirstRecord_) onFirstRecord_(entry.recordID);
    // The callback may call stop, which ends this run before returning. Decoding after that would
    // write into a folder that now belongs to the caller.
    if (run != current_) return;  // the caller stopped it
  }
  decode(run);
}

// The record folder in the folder for new recordings, named by the start moment, with the moved
// copy and the first details. Nothing is left of it when a step fails.
bool AudioImports::makeRecord(Run& run) {
  const auto place = links_.folderForNewRecording();
  // Kept on the run because the access has to last beyond this method: the decoding writes into
  // the folder too, and endAccess needs the same path to give it back.
  run.accessed = place.folder;
  run.accessStarted = environment_.files.folders->startAccess(place.folder);
  (void)base::files::makeFolders(place.folder);

  const auto& staged = run.entry.staged;
  const Timestamp start = Timestamp::inLocalZone(
      AudioImporter::startTime(run.facts.created, staged.fileCreated, environment_.clock->wallTime()));
  // When no folder can be claimed, recordFolder stays empty, the sign that there is no folder to
  // release or remove.
  auto folder = links_.makeRecordFolder(place.folder, start);
  if (!folder) return false;
  run.recordFolder = *folder;
  run.details = firstDetails(run, start, now());
  // The details are written only once the copy is in place. If that write fails, removing the
  // folder takes the moved copy with it.
  const bool made = base::files::moveItem(staged.copy, run.recordFolder / staged.copy.filename()) &&
                    DetailsStore::write(run.details, run.recordFolder, environment_.identifiers.userID);
  if (made) return true;
  (void)base::files::removeItem(run.recordFolder);
  run.recordFolder.clear();
  return false;
}

// The length is the one the facts state and holds only until decoded replaces it with the measured
// one. The state "importing" is what removeAbandoned looks for at launch. One moment serves for
// creation, update and import, so the three agree exactly.
RecordingDetails AudioImports::firstDetails(const Run& run, const Timestamp& start, const Timestamp& moment) const {
  const auto& staged = run.entry.staged;
  RecordingDetails details;
  details.id = run.entry.recordID;
  details.createdAt = moment;
  details.updatedAt = moment;
  details.startedAt = start;
  details.state = RecordingDetails::State::importing;
  details.length = Seconds(run.facts.length);
  details.title = staged.title();
  details.sourcesAtStart = {RecordingDetails::Source::file};
  details.source = RecordingDetails::Origin::file;
  details.file = RecordingDetails::ImportedFile{staged.name, staged.kind,
                                                std::int64_t(std::lround(run.facts.sampleRate)), staged.bytes, moment};
  return details;
}

// The worker holds the run strongly and the imports weakly, so the run's paths and facts stay
// valid even if the imports go away. While the decoding runs, the main thread changes nothing in
// the run but `cancelled`, which is atomic for that reason.
void AudioImports::decode(const std::shared_ptr<Run>& run) {
  std::weak_ptr<AudioImports> weak = weak_from_this();
  base::MainQueue* main = &mainQueue_;
  const std::optional<double> hold = environment_.files.importHoldSeconds;
  work_->async([weak, main, run, hold] {
    // The wait is on the worker, so the interface stays responsive, but a stop has to sit it out:
    // its sync queues behind this block.
    if (hold) std::this_thread::sleep_for(std::chrono::duration<double>(*hold));
    const double length = run->facts.length;
    AudioImporter::DecodeCallbacks callbacks;
    callbacks.progress = [weak, main, run, length](double seconds) {
      // With a stated length of 200 seconds, 50 decoded seconds give 0.25, and 201 give 1.0 where
      // the stated length was a little short. A length of zero gives 0 instead of a division by
      // zero.
      const double share = length > 0 ? std::min(seconds / length, 1.0) : 0.0;
      main->post([weak, run, share] {
        auto self = weak.lock();
        // Progress posted before a stop can arrive after the next import has begun; it must not
        // move that one's progress.
        if (self && self->current_ == run) self->setProgress(share);
      });
    };
    callbacks.isCancelled = [run] { return run->cancelled->load(); };
    const Path copy = run->recordFolder / run->entry.staged.copy.filename();
    auto frames = AudioImporter::decode(copy, run->recordFolder / trackName, run->facts.trackRate, callbacks);
    main->post([weak, run, frames] {
      if (auto self = weak.lock()) self->decoded(run, frames);
    });
  });
}

void AudioImports::decoded(const std::shared_ptr<Run>& run,
                           std::expected<std::int64_t, AudioImporter::DecodeFailure> frames) {
  if (run != current_) return;  // stopped meanwhile
  const Entry& entry = run->entry;
  if (!frames) {
    (void)environment_.files.trash->trash(run->recordFolder);
    set(active_, std::nullopt);
    // Released only after the folder was sent to the Trash, so the watch does not take up a
    // half-written record in between. The scan asked for by folderRemoved comes after both.
    links_.importFolder(std::nullopt);
    refuse(ImportRefusal{ImportRefusal::Undecodable{entry.staged.name}}, entry.staged.kind);
    endAccess(*run);
    links_.folderRemoved();
    return finish(entry);
  }

  RecordingDetails& details = run->details;
  // Measured from the frames written: 480000 frames at a track rate of 48000 make 10 seconds,
  // whatever length the file claimed.
  const double length = double(*frames) / run->facts.trackRate;
  details.state = RecordingDetails::State::finished;
  details.endReason = RecordingDetails::EndReason::finished;
  details.length = Seconds(length);
  RecordingDetails::Track track;
  track.source = RecordingDetails::Source::file;
  track.format = RecordingDetails::AudioFormat::cafPCM16;
  track.sampleRate = std::int64_t(std::lround(run->facts.trackRate));
  track.channels = 1;
  track.length = Seconds(length);
  details.tracks = {track};
  details.updatedAt = now();
  // A failed write leaves the record with its first details.
  (void)DetailsStore::write(details, run->recordFolder, environment_.identifiers.userID);
  links_.detailsWritten(details, run->recordFolder);

  set(active_, std::nullopt);
  setProgress(0);
  links_.importFolder(std::nullopt);
  environment_.record(AudioImportEvents::recordImported(entry.staged.kind, length, entry.recordID));
  // Counted from the moment runNext took the file off the queue: reading the facts is included,
  // waiting behind other files is not.
  const double elapsed = std::chrono::duration<double>(environment_.clock->wallTime() - run->startedAt).count();
  environment_.log->event(LogCategories::storage, LogEvent::importCompleted,
                          {{"kind", LogValue::token(AudioImportEvents::importedKind(entry.staged.kind))},
                           {"seconds", LogValue::seconds(elapsed)}});
  // Told only after the finished details are handed over, so the transcription queue meets a
  // record that is no longer "importing".
  links_.imported();
  endAccess(*run);
  // Last, since it starts the next import. The entry outlives the reset of current_ because the
  // posted block still holds the run.
  finish(entry);
}

// Does nothing if access was never granted. The flag is not cleared here, so each way out of an
// import calls this no more than once.
void AudioImports::endAccess(const Run& run) {
  if (run.accessStarted) environment_.files.folders->stopAccess(run.accessed);
}

}  // namespace tallowmere
