// Rewriting the person's own name into the records that show it: the attendee entries that stand
// for the person in "details.json" and the names of the person's voices in the transcript.
#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Carries a changed user name into the files of the records marked stale in the person store. The
// calling side picks the records and copies what the work needs into jobs, so the file writer's
// queue can edit the folders without touching the model. The outcome is posted back to the main
// queue, which clears the marks of the records that succeeded and lifts the hold on all that were
// tried. A record that is skipped or fails keeps its mark, so a later run picks it up again.
struct RewriteJob {
  base::UUID recordID;
  std::filesystem::path folder;
  // Empty when the record has no user links; voices are then not looked up by person.
  std::optional<base::UUID> user;
  std::set<base::UUID> attendees;
};

// Withdraws the live entries of the user's voices that carry another name and names them anew.
bool renameUserVoices(Transcript& transcript, const base::UUID& user, const std::string& name,
                      const marlowgate::Timestamp& now) {
  // Voices are gathered before anything is changed, because the second pass withdraws entries and
  // appends to the same list, which could invalidate a running iteration.
  std::vector<base::UUID> voices;
  for (const auto& entry : transcript.names) {
    if (!entry.isLive() || entry.notParticipant || entry.personID != user || entry.name == name) continue;
    if (std::ranges::find(voices, entry.voiceID) == voices.end()) voices.push_back(entry.voiceID);
  }
  for (const auto& voice : voices) {
    for (auto& entry : transcript.names) {
      // Every live entry of the voice goes, whoever it names. With live entries "Ann" for the user
      // and "Bob" for someone else, both are withdrawn and a single new entry remains.
      if (entry.voiceID != voice || !entry.isLive()) continue;
      entry.deletedAt = now;
      entry.updatedAt = now;
    }
    if (!name.empty())
      transcript.names.push_back(
          Transcript::Name{base::UUID::random(), now, now, std::nullopt, voice, name, false, user});
  }
  if (!voices.empty()) transcript.updatedAt = now;
  return !voices.empty();
}

}  // namespace

// The new name must already be in the settings when this is called: the rewrite takes the name
// from there and finds its records by the marks set here.
void AppRecords::userNameChanged(const std::string& name) {
  if (!recordStore_) return;
  const auto moment = host_.now();
  (void)recordStore_->persons().renameUser(name, moment);
  (void)recordStore_->persons().markUserNameStale(moment);
  rewriteUserNameStale();
}

void AppRecords::rewriteUserNameStale() {
  if (!recordStore_ || !reconciler_) return;
  const auto marked = recordStore_->persons().userNameStaleRecords();
  const std::set<base::UUID> stale(marked.begin(), marked.end());
  if (stale.empty()) return;

  // The running recording's row is left for later; so are records whose folder is not there.
  std::set<base::UUID> busy;
  // A row still in the recording state is held back only while a recording is running or paused;
  // otherwise it is rewritten like the rest.
  if (host_.partState().recording.isRecordingOrPaused())
    for (const auto& row : storeSnapshot_.records)
      if (row.state == RecordRow::State::recording) busy.insert(row.id);
  std::vector<base::UUID> targets;
  std::vector<RewriteJob> jobs;
  for (const auto& row : storeSnapshot_.records) {
    if (!stale.contains(row.id) || busy.contains(row.id)) continue;
    if (row.availability != RecordRow::Availability::present) continue;
    targets.push_back(row.id);
    jobs.push_back({row.id, row.folder(), std::nullopt, {}});
  }
  if (targets.empty()) return;

  // The hold is placed before the work is queued, so the reconciler is already held off these
  // records when their files start to change.
  reconciler_->holdOff(targets);
  for (auto& job : jobs) {
    auto links = recordStore_->persons().userLinks(job.recordID);
    // A job without links still runs, since the transcript's own user name may need rewriting.
    if (!links) continue;
    job.user = links->user.id;
    for (const auto& link : links->links)
      if (link.attendeeID) job.attendees.insert(*link.attendeeID);
  }

  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto* main = &host_.mainQueue();
  const auto& environment = host_.partEnvironment();
  fileWriter_->async([weak, main, jobs = std::move(jobs), targets = std::move(targets),
                      name = environment.settings.transcription().userName(), userID = environment.identifiers.userID,
                      store = host_.recordingStore(), transcripts = host_.transcripts(), log = environment.log,
                      clock = environment.clock] {
    std::vector<base::UUID> rewritten;
    for (const auto& job : jobs) {
      auto hold = store->holdAccess(job.folder);
      // Each record gets its own time, taken once access to its folder is held.
      const auto at = marlowgate::Timestamp::inLocalZone(clock->wallTime());
      if (rewriteUserName(job.folder, job.user, job.attendees, name, userID, *transcripts, *log, at))
        rewritten.push_back(job.recordID);
      if (hold.release) hold.release();
    }
    main->post([weak, rewritten, targets] {
      auto model = weak.lock();
      if (!model) return;
      auto& records = model->records();
      // The stores are checked again because they may have gone while the files were being
      // written.
      if (!records.recordStore_ || !records.reconciler_) return;
      const auto at = model->records().host_.now();
      for (const auto& id : rewritten) (void)records.recordStore_->persons().clearUserNameStale(id, at);
      // Failed records are released too, though their marks stay.
      records.reconciler_->releaseHoldOff(targets);
      if (!rewritten.empty()) records.recordFilesChanged();
    });
  });
}

// Returns true when the record needs no more work, even if nothing had to change, and false to
// keep its mark. Repeating it is harmless: a file is written only if its content differs, so after
// a failed transcript write the next run finds the attendees already renamed and goes on to the
// transcript.
bool AppRecords::rewriteUserName(const Path& folder, const std::optional<base::UUID>& user,
                                 const std::set<base::UUID>& attendees, const std::string& to, const base::UUID& userID,
                                 const TranscriptStore& transcripts, marlowgate::Log& log,
                                 const marlowgate::Timestamp& now) {
  const auto cleaned = Attendees::clean(to);
  auto details = DetailsStore::read(folder);
  if (!details) return false;
  const bool received = details->received.has_value();

  std::optional<Transcript> transcript;
  bool fromSender = false;
  if (std::filesystem::exists(folder / TranscriptStore::fileName)) {
    transcript = transcripts.read(folder);
    // An unreadable transcript stops the work before the details are touched.
    if (!transcript) return false;
    // For a received record, a voice flagged as the user's counts as the sender's only while the
    // folder has no result file.
    if (received && !std::filesystem::exists(folder / ResultStore::fileName))
      fromSender = std::ranges::any_of(transcript->voices, [](const auto& voice) { return voice.isUser; });
  }
  // An empty name renames nobody, so only a transcript with sender's voices still has work to do.
  if (cleaned.empty() && !fromSender) return false;

  // The details are written first; a failed write leaves the transcript as it was.
  if (!cleaned.empty()) {
    const auto before = *details;
    // The loop walks the untouched copy while the edits go to the live entry with the same id.
    for (const auto& present : before.presentAttendees()) {
      if (!attendees.contains(present.id) || present.name == cleaned) continue;
      auto entry =
          std::ranges::find_if(details->attendees, [&](const auto& a) { return a.id == present.id && !a.deletedAt; });
      if (entry == details->attendees.end()) continue;
      entry->name = cleaned;
      entry->updatedAt = now;
      details->updatedAt = now;
    }
    if (*details != before && !DetailsStore::write(*details, folder, userID)) {
      log.error(LogCategories::storage, ErrorCode::storageStoreWriteFailed);
      return false;
    }
  }

  if (transcript) {
    const auto before = *transcript;
    if (fromSender) transcript->receivedFromSender(details->received->from, now);
    if (!cleaned.empty() && user) renameUserVoices(*transcript, *user, cleaned, now);
    if (!received) (void)transcript->writeUserName(cleaned, false, now);
    if (*transcript != before) {
      // Stamped after the comparison, so the new time alone never causes a write.
      transcript->updatedAt = now;
      if (!transcripts.write(*transcript, folder, userID)) {
        log.error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
        return false;
      }
    }
  }
  return true;
}

}  // namespace tallowmere
