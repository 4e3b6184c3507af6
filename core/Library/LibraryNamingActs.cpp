// Naming a speaker: name choices changed on the naming context, written whole, one undo step each.
#include <algorithm>

#include "base/MainQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

bool isNotParticipant(const Transcript::Choice& choice) {
  return std::holds_alternative<Transcript::Choice::NotParticipant>(choice.value);
}

// A voice without a present choice and a choice without a linked person both come out as none, so
// callers can compare persons without telling the two cases apart.
std::optional<base::UUID> personOf(const std::map<base::UUID, Transcript::Name>& choices, const base::UUID& voiceID) {
  auto found = choices.find(voiceID);
  return found == choices.end() ? std::nullopt : found->second.personID;
}

}  // namespace

// Settles the spelling and the person first, then hands `apply` one change for each voice in
// scope. The match with another named voice comes after the match with the person's own name, so
// that voice's spelling wins over both.
void LibraryNaming::nameSpeaker(const base::UUID& voiceID, const std::string& name, NamingMethod method,
                                const std::optional<base::UUID>& personID, bool wholeSpeaker) {
  if (!context_ || isUserVoice(voiceID)) return;
  const std::string cleaned = Attendees::clean(name);
  if (cleaned.empty()) return;
  const std::string key = Attendees::key(cleaned);
  const auto scope = wholeSpeaker ? speakerVoices(voiceID) : std::vector<base::UUID>{voiceID};
  const std::string user = Attendees::clean(host_.settings().transcription().userName());
  std::string written = !user.empty() && Attendees::key(user) == key ? user : cleaned;

  const Transcript& transcript = context_->transcript;
  const auto choices = transcript.presentChoices();
  // Compared by exact spelling, not by key, so a correction that keeps the key still goes through.
  // When nothing would change, the act ends here and leaves no undo step.
  const bool unchanged = std::all_of(scope.begin(), scope.end(), [&](const base::UUID& id) {
    auto found = choices.find(id);
    return found != choices.end() && !found->second.notParticipant && found->second.name == written;
  });
  if (scope.empty() || unchanged) return;

  // Another voice already named alike lends its spelling and its person.
  std::optional<base::UUID> person = personID;
  // `counted` serves the announcement only, while `changes` is built from `scope`. If A is being
  // named and B already has a name with the same key, `counted` is A and B but only A is written.
  std::vector<base::UUID> counted = scope;
  const auto names = transcript.presentNames();
  bool lent = false;
  for (const auto& voice : transcript.voicesNeedingAttention()) {
    if (std::find(scope.begin(), scope.end(), voice.id) != scope.end()) continue;
    auto other = names.find(voice.id);
    if (other == names.end() || Attendees::key(other->second) != key) continue;
    // The first match lends its spelling and later ones are merely counted. A person given by the
    // caller is kept; the lent one only fills a gap.
    if (!lent) {
      // `at` throws on a missing key, so this relies on every voice in `presentNames` also having
      // an entry in `presentChoices`.
      const auto& entry = choices.at(voice.id);
      written = entry.name;
      if (!person) person = entry.personID;
      lent = true;
    }
    counted.push_back(voice.id);
  }
  std::vector<NamingChange> changes;
  for (const auto& id : scope) changes.push_back({id, Transcript::Choice::name(written), person});
  apply(changes, LibraryUndoAction::renameSpeaker, method, NamingAnnouncement{turnCount(counted), written});
}

// Only the given voice decides whether the act runs; the other voices in scope are overwritten
// whatever they held. Their names and persons go with that, and come back through the undo step.
void LibraryNaming::setNotParticipant(const base::UUID& voiceID, bool wholeSpeaker) {
  if (!context_ || isUserVoice(voiceID) || isNotParticipant(context_->transcript.choice(voiceID))) return;
  const auto scope = wholeSpeaker ? speakerVoices(voiceID) : std::vector<base::UUID>{voiceID};
  std::vector<NamingChange> changes;
  for (const auto& id : scope) changes.push_back({id, Transcript::Choice::notParticipant(), std::nullopt});
  apply(changes, LibraryUndoAction::notParticipant, NamingMethod::notParticipant, std::nullopt);
}

// Leaves the voice with no choice at all: a name it had before being set aside does not return. No
// method is passed, so no usage event is recorded for it.
void LibraryNaming::setParticipant(const base::UUID& voiceID) {
  if (!context_ || !isNotParticipant(context_->transcript.choice(voiceID))) return;
  apply({{voiceID, Transcript::Choice::none(), std::nullopt}}, LibraryUndoAction::notParticipant, std::nullopt,
        std::nullopt);
}

// Edits a copy of the context, queues its write, then publishes the copy, so the open context is
// replaced in one go. Undo comes back through here as well, without a method, and therefore
// records no naming event and announces nothing.
void LibraryNaming::apply(const std::vector<NamingChange>& changes, LibraryUndoAction action,
                          std::optional<NamingMethod> method, std::optional<NamingAnnouncement> announcement) {
  if (!context_ || changes.empty()) return;
  NamingContext context = *context_;
  Transcript& transcript = context.transcript;
  // Read before the choices change, to be compared with the state afterwards. With two unnamed
  // voices in a held transcript, naming the first changes nothing here; naming the second empties
  // the list and sets off the final step below.
  const bool awaited = transcript.heldAt && !transcript.voicesNeedingNames().empty();
  const auto before = transcript.presentChoices();
  std::vector<NamingChange> reverse;
  // Every former choice is read before the first one is written. `reverse` keeps the order of
  // `changes`, because `takeBack` pairs the two lists by index.
  for (const auto& change : changes)
    reverse.push_back({change.voiceID, transcript.choice(change.voiceID), personOf(before, change.voiceID)});
  for (const auto& change : changes) transcript.choose(change.choice, change.voiceID, change.personID, host_.now());
  write(transcript, context.folder, std::nullopt);
  // Taken out before the move on the next line, after which `context` can no longer be relied on.
  const base::UUID recordID = context.recordID;
  publishNaming(std::move(context));

  const bool fresh = host_.isFresh();
  const AppEnvironment& env = model_.app().environment();
  if (fresh && method) {
    env.record(NamingUsageEvents::speakerNamed(*method));
    env.log->event(LogCategories::naming, LogEvent::namingSpeakerNamed,
                   {{"method", marlowgate::LogValue::token(logToken(*method))}});
    if (announcement && announce) announce(*announcement);
  }
  // Read again from `context_`, since the local copy has been moved away.
  const Transcript& changed = context_->transcript;
  if (awaited && changed.heldAt && changed.voicesNeedingNames().empty()) {
    env.record(NamingUsageEvents::voicesNamed(changed.voicesNamed(), 0, 0));
    if (fresh) model_.app().transcriptFinal(recordID);
  }
  showFromMemory();
  // The step holds its lists by value and finds the naming part through the model it is handed.
  // `takeBack` ends in `apply`, which registers a step of its own, so an undo can itself be
  // reversed.
  model_.registerUndo(model_.undoActionName(action),
                      [recordID, reverse, changes, action](LibraryModel& model) {
                        model.naming().takeBack(recordID, reverse, changes, action);
                      },
                      {recordID});
}

void LibraryNaming::takeBack(const base::UUID& recordID, const std::vector<NamingChange>& reverse,
                             const std::vector<NamingChange>& written, LibraryUndoAction action) {
  // Selecting the record is what brings its context back. If that context does not come up, the
  // check below ends the undo with nothing changed.
  if (*model_.openRecord().selection != recordID) model_.openRecord().select(recordID);
  if (!context_ || context_->recordID != recordID) return;
  // A voice whose choice changed since (on another computer, or by a reset) keeps that later choice.
  const Transcript& transcript = context_->transcript;
  const auto choices = transcript.presentChoices();
  std::vector<NamingChange> still;
  // The choice and the linked person must both match. If A and B were named in one act and B was
  // renamed since, only A is put back; if neither matches, `apply` gets an empty list and does
  // nothing.
  for (std::size_t i = 0; i < reverse.size() && i < written.size(); ++i)
    if (transcript.choice(written[i].voiceID) == written[i].choice &&
        personOf(choices, written[i].voiceID) == written[i].personID)
      still.push_back(reverse[i]);
  apply(still, action, std::nullopt, std::nullopt);
}

void LibraryNaming::write(const Transcript& transcript, const Path& folder, std::optional<RecordStore::Edit> edit) {
  std::shared_ptr<RecordingStore::FolderAccessHold> ownHold;
  // Without a hold on the open record, this write takes its own and carries it in the job, so
  // folder access lasts until the file is written. It is released back on the main queue, whether
  // or not the write succeeded.
  if (!model_.openRecord().hold)
    ownHold = std::make_shared<RecordingStore::FolderAccessHold>(model_.app().holdAccess(folder));
  // Set before the job is queued, so the stamp is in place before the file can change.
  model_.openRecord().heldWrite = transcript.updatedAt;
  // A weak pointer, so a queued write does not keep the model alive. The app is held strongly: the
  // file is still written after the model is gone, and only the failure message is dropped.
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  model_.app().queueOnFileWriter([app = host_.sharedApp(), weak, transcript, folder, edit, ownHold] {
    const bool written = app->writeTranscript(transcript, folder);
    if (written)
      app->transcriptWritten(transcript, folder, edit);
    else
      app->environment().log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    app->mainQueue().post([weak, ownHold, written] {
      if (ownHold && ownHold->release) ownHold->release();
      if (auto model = weak.lock(); model && !written) model->show(LibraryMessage{LibraryMessage::WriteFailed{}});
    });
  });
}

}  // namespace tallowmere
