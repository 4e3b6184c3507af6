// Moving turns of the open record's transcript to other voices, and voices made for one turn.
#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Naming/SpeakerEvidence.hpp"

namespace tallowmere {

namespace {

// Moves turns to other voices of the open transcript, or to a voice made for a single turn. An
// edit copies the context, changes the copy's transcript, writes it, publishes the copy and
// refreshes the view, in that order. It then registers an undo that first selects the record
// again. Undoing a move also checks that the moved turns are unchanged, and the opposite edit
// registers its own undo, which serves as redo.
ReassignTarget targetOf(const base::UUID& voiceID, const Transcript& transcript) {
  for (const auto& voice : transcript.voices)
    if (voice.id == voiceID && voice.isUser) return ReassignTarget::user;
  return transcript.presentNames().contains(voiceID) ? ReassignTarget::named : ReassignTarget::unnamed;
}

// Turn indexes reach these methods from shown lines and from undo steps kept for later, so they
// are checked against the transcript at hand. The index is signed, hence the test for negative
// values before the comparison.
bool inRange(std::int64_t index, const Transcript& transcript) {
  return index >= 0 && index < std::int64_t(transcript.turns.size());
}

}  // namespace

// An undo may run while another record is open. Selecting just when the record differs spares the
// open one a needless reselection.
void LibraryNaming::selectForUndo(const base::UUID& recordID) {
  if (*model_.openRecord().selection != recordID) model_.openRecord().select(recordID);
}

// The step is handed the model's naming object when it runs and should capture plain values, not
// references into a context, which later edits replace.
void LibraryNaming::registerUndoOf(const base::UUID& recordID, LibraryUndoAction action,
                                   std::function<void(LibraryNaming&)> step) {
  model_.registerUndo(model_.undoActionName(action),
                      [recordID, step = std::move(step)](LibraryModel& model) {
                        model.naming().selectForUndo(recordID);
                        step(model.naming());
                      },
                      {recordID});
}

// Compares whole turns and not just their voices, so a turn changed in another way since the move
// also blocks the undo. An index past the end counts as changed: a move of turn 7 fails the test
// if the transcript now has 5 turns.
bool LibraryNaming::stillMoved(const base::UUID& recordID, const std::vector<MovedTurn>& moved) {
  if (!context_ || context_->recordID != recordID) return false;
  const auto& turns = context_->transcript.turns;
  return std::all_of(moved.begin(), moved.end(), [&](const MovedTurn& expected) {
    return inRange(expected.index, context_->transcript) && turns[std::size_t(expected.index)] == expected.turn;
  });
}

// The id for a new voice is drawn here and passed on, so that redo can make the voice again under
// the same id.
void LibraryNaming::moveTurn(std::int64_t index, const MovePerson& person) {
  if (person.voiceID)
    moveTurns({index}, *person.voiceID);
  else
    moveTurnToNewVoice(index, person.name, person.personID, person.isUser, base::UUID::random());
}

// Drops indexes out of range and turns already on the voice. For indexes 2, 5 and 9 in a
// transcript of 8 turns, with turn 5 already there, just turn 2 moves. If nothing is left, there
// is no write and no empty undo step.
void LibraryNaming::moveTurns(const std::vector<std::int64_t>& indexes, const base::UUID& voiceID) {
  if (!context_) return;
  std::vector<TurnMove> pairs;
  for (auto index : indexes)
    if (inRange(index, context_->transcript) && context_->transcript.turns[std::size_t(index)].voiceID != voiceID)
      pairs.push_back({index, voiceID});
  if (!pairs.empty()) reassign(pairs);
}

void LibraryNaming::moveSelectedTurns(const base::UUID& voiceID) {
  std::vector<std::int64_t> indexes;
  // Several selected lines can share a segment, and its index is taken once, in the order first
  // met.
  for (const auto& line : model_.lines().selectedTurnLines())
    for (const auto& segment : line.segments)
      if (std::find(indexes.begin(), indexes.end(), segment.index) == indexes.end()) indexes.push_back(segment.index);
  moveTurns(indexes, voiceID);
}

// For turn 3 moving from A to B, `former` holds (3, A) and `moved` holds turn 3 as it reads on B.
// Undo compares turn 3 with `moved` and then calls this method with `former`, which registers the
// way back to B.
void LibraryNaming::reassign(const std::vector<TurnMove>& pairs) {
  if (!context_) return;
  NamingContext context = *context_;
  Transcript& transcript = context.transcript;
  std::vector<TurnMove> former;
  // The former voices are gathered in a pass of their own before any turn changes, so an index
  // given twice still records the voice it started with.
  for (const auto& pair : pairs)
    if (inRange(pair.index, transcript))
      former.push_back({pair.index, transcript.turns[std::size_t(pair.index)].voiceID});
  if (former.empty()) return;
  for (const auto& pair : pairs)
    if (inRange(pair.index, transcript)) transcript.turns[std::size_t(pair.index)].voiceID = pair.voiceID;
  // `updatedAt` is part of the key in `keepSpeakers`, so moving it makes the speaker lines be
  // built again.
  transcript.updatedAt = host_.now();
  std::vector<MovedTurn> moved;
  for (const auto& pair : former) moved.push_back({pair.index, transcript.turns[std::size_t(pair.index)]});
  write(transcript, context.folder, RecordStore::Edit::turnMoved);
  // `transcript` refers into `context`, and both are spent once the context is moved into
  // `publishNaming`; what is needed later is copied out first.
  const base::UUID recordID = context.recordID;
  publishNaming(std::move(context));
  if (host_.isFresh())
    model_.app().environment().record(
        NamingUsageEvents::turnReassigned(targetOf(pairs.front().voiceID, context_->transcript), false));
  showFromMemory();
  // Taken back only while every moved turn is still as the move left it; a transcript reset or
  // changed since would otherwise have its turns scattered.
  registerUndoOf(recordID, LibraryUndoAction::moveTurn, [recordID, former, moved](LibraryNaming& naming) {
    if (naming.stillMoved(recordID, moved)) naming.reassign(former);
  });
}

// Adds a voice, names it unless it is the user's, and puts the one turn on it. `voiceID` comes
// from the caller because redo passes the id used the first time, so later steps in the undo
// history that mention this voice still match.
void LibraryNaming::moveTurnToNewVoice(std::int64_t index, const std::string& name,
                                       const std::optional<base::UUID>& personID, bool isUser,
                                       const base::UUID& voiceID) {
  if (!context_ || !inRange(index, context_->transcript)) return;
  NamingContext context = *context_;
  Transcript& transcript = context.transcript;
  const base::UUID former = transcript.turns[std::size_t(index)].voiceID;
  const Timestamp moment = host_.now();
  Transcript::Voice made;
  made.id = voiceID;
  made.number = 1;
  // The new number is one above the highest in use, and gaps are not filled: voices 1, 2 and 4
  // give 5, and a transcript without voices gives 1.
  for (const auto& voice : transcript.voices) made.number = std::max(made.number, voice.number + 1);
  made.isUser = isUser;
  made.place = TranscriptionResult::Place::onTheCall;
  // The new voice takes the place of the voice the turn came from; `onTheCall` stands when that
  // voice is not in the list.
  for (const auto& voice : transcript.voices)
    if (voice.id == former) made.place = voice.place;
  transcript.voices.push_back(made);
  // The person's own voice carries no name entry: it shows with the name from the settings.
  if (!isUser) transcript.choose(Transcript::Choice::name(name), voiceID, personID, moment);
  transcript.turns[std::size_t(index)].voiceID = voiceID;
  transcript.updatedAt = moment;
  // Copied after the turn has its new voice, because `stillMoved` compares against the state the
  // move left behind.
  const MovedTurn moved{index, transcript.turns[std::size_t(index)]};
  write(transcript, context.folder, RecordStore::Edit::turnMoved);
  const base::UUID recordID = context.recordID;
  publishNaming(std::move(context));
  if (host_.isFresh())
    model_.app().environment().record(
        NamingUsageEvents::turnReassigned(isUser ? ReassignTarget::user : ReassignTarget::named, true));
  showFromMemory();
  registerUndoOf(recordID, LibraryUndoAction::moveTurn,
                 [recordID, voiceID, index, former, name, personID, isUser, moved](LibraryNaming& naming) {
                   if (naming.stillMoved(recordID, {moved}))
                     naming.unmakeVoice(voiceID, index, former, name, personID, isUser);
                 });
}

// Reverses `moveTurnToNewVoice`: the turn returns to its former voice, then the made voice and its
// name entry go. `name`, `personID` and `isUser` are needed just to build the redo step.
void LibraryNaming::unmakeVoice(const base::UUID& voiceID, std::int64_t index, const base::UUID& former,
                                const std::string& name, const std::optional<base::UUID>& personID, bool isUser) {
  if (!context_ || !inRange(index, context_->transcript)) return;
  NamingContext context = *context_;
  Transcript& transcript = context.transcript;
  transcript.turns[std::size_t(index)].voiceID = former;
  std::erase_if(transcript.voices, [&](const Transcript::Voice& voice) { return voice.id == voiceID; });
  // Names are stored apart from voices and keyed by voice id, so erasing the voice alone would
  // leave an entry pointing at nothing.
  std::erase_if(transcript.names, [&](const Transcript::Name& entry) { return entry.voiceID == voiceID; });
  transcript.updatedAt = host_.now();
  write(transcript, context.folder, RecordStore::Edit::turnMoved);
  const base::UUID recordID = context.recordID;
  publishNaming(std::move(context));
  showFromMemory();
  registerUndoOf(recordID, LibraryUndoAction::moveTurn,
                 [voiceID, index, name, personID, isUser](LibraryNaming& naming) {
                   naming.moveTurnToNewVoice(index, name, personID, isUser, voiceID);
                 });
}

}  // namespace tallowmere
