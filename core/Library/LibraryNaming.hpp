#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Events/NamingMethod.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/LibraryUndoAction.hpp"
#include "core/Naming/NamingContext.hpp"
#include "core/Naming/RecordPerson.hpp"
#include "core/Naming/SpeakerLines.hpp"
#include "core/Store/Edits/RecordEdit.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

using NamingMethod = usage::NamingMethod;

class LibraryModel;
struct MovePerson;
struct NamingCounts;
struct SpeakerEvidence;
struct StripPlace;

// Speaker naming of the open record: its naming context (the named transcript, its details and
// marks), the speakers and their evidence, naming and not-a-participant choices, turns moved to
// other voices, marks moved and removed, the voices' states and the strip of turns that still
// need the person, and the reset of every choice. Each act is one undo step. The naming field
// itself is `LibraryNamingField`. Reached through `LibraryModel::naming()`; main thread only.
class LibraryNaming : public LibraryPart {
 public:
  using Path = std::filesystem::path;
  template <typename T>
  using Observed = base::Observed<T>;

  LibraryNaming(LibraryModel& model, LibraryPartHost& host);

  // ---- the open record's context and the voices' facts (LibraryNaming.cpp)
  // A change of one voice's name choice, with the library person it names.
  struct NamingChange {
    base::UUID voiceID;
    Transcript::Choice choice;
    std::optional<base::UUID> personID;
    bool operator==(const NamingChange&) const = default;
  };
  // What a naming act changed, for the interface to tell the person.
  struct NamingAnnouncement {
    std::int64_t turns = 0;  // lines now shown under the name
    std::string name;
  };
  // The naming context of the open record; none when its named transcript could not be read.
  const std::optional<NamingContext>& context() const { return context_; }
  // Rebuilds the open record's lines and people from the naming context after a naming edit.
  void showFromMemory();
  std::vector<base::UUID> speakerVoices(const base::UUID& voiceID) const;
  bool isUserVoice(const base::UUID& voiceID) const;
  std::int64_t number(const base::UUID& voiceID) const;
  std::int64_t turnCount(const std::vector<base::UUID>& voices) const;
  void selectSpeaker(const std::optional<base::UUID>& voiceID);
  // The people linked to a record: the person's own first, then by name.
  std::vector<RecordPerson> readPeople(const base::UUID& recordID);

  // ---- naming a speaker (LibraryNamingActs.cpp); each act is one undo step
  // Names the voice, or every voice of its speaker. The person's own spelling of their name, and
  // the spelling another voice already carries, win over the typed one.
  void nameSpeaker(const base::UUID& voiceID, const std::string& name, NamingMethod method,
                   const std::optional<base::UUID>& personID, bool wholeSpeaker);
  void setNotParticipant(const base::UUID& voiceID, bool wholeSpeaker);
  // Takes back the not-a-participant choice of that one voice.
  void setParticipant(const base::UUID& voiceID);
  // Queues the write of the named transcript on the file-writer queue and returns at once; a
  // failed write is shown to the person.
  void write(const Transcript& transcript, const Path& folder, std::optional<RecordEdit> edit);

  // ---- moving turns to other voices (LibraryNamingTurnMoves.cpp); each move is one undo step
  // A turn of the transcript (by its place in the turns) and the voice it is to belong to.
  struct TurnMove {
    std::int64_t index = 0;
    base::UUID voiceID;
    bool operator==(const TurnMove&) const = default;
  };
  // Moves one turn to the person: to their voice, or to a voice made for the turn.
  void moveTurn(std::int64_t index, const MovePerson& person);
  // Moves the turns to that existing voice; turns already on it stay as they are.
  void moveTurns(const std::vector<std::int64_t>& indexes, const base::UUID& voiceID);
  // Moves every transcript turn of the selected turn lines to that voice.
  void moveSelectedTurns(const base::UUID& voiceID);

  // ---- evidence and speakers of the open record (LibraryNamingSpeakers.cpp)
  std::optional<SpeakerEvidence> evidence(const base::UUID& voiceID);
  // The people a turn of that voice can be moved to.
  std::vector<MovePerson> people(const base::UUID& voiceID) const;
  std::vector<MarkLanding::Unlanded> unlandedMoments() const;
  // The words shown for a voice: its name, the not-a-participant words or the numbered words.
  std::string label(const base::UUID& voiceID) const;
  // The speaker lines of the open record and their colour places, kept while the key holds.
  const std::vector<SpeakerLine>& speakerLines();
  const std::map<base::UUID, std::int64_t>& colourPlaces();
  std::vector<VoiceLine> voiceLines(const SpeakerLine& line) const;
  struct IndexedTurn {
    std::int64_t index = 0;
    DisplayLine::Turn turn;
  };
  // The turn lines spoken by that voice's speaker, in display order.
  std::vector<IndexedTurn> turnLines(const base::UUID& voiceID);
  void jumpToTurn(std::int64_t line) { jumpTo(line, false); }
  void openFirstUnnamed();
  void hoverSpeaker(const std::optional<base::UUID>& lineID) { hoveredSpeaker.set(lineID); }
  void hoverVoice(const std::optional<base::UUID>& voiceID) { hoveredVoice.set(voiceID); }
  bool isLit(const DisplayLine::Turn& turn) const;
  bool isSelectedSpeaker(const std::vector<base::UUID>& voices);

  // ---- moving and removing speaker marks (LibraryNamingMarks.cpp); each is one undo step
  // The present attendees a mark can be given to, in list order, its own attendee left out.
  std::vector<RecordingDetails::Attendee> moveTargets(const base::UUID& markID) const;
  // Gives the mark to that attendee: the mark ends and a new one takes its time.
  void moveMoment(const base::UUID& markID, const base::UUID& attendeeID);
  void removeMoment(const base::UUID& markID);
  // Plays the clip around the mark, or stops it when it is the one playing.
  void playMoment(const base::UUID& markID);

  // ---- resetting a record's speakers (LibraryNamingSpeakersReset.cpp)
  enum class SpeakersResetOutcome { reset, unreadable };
  // Whether the named transcript can be rebuilt from the working result it was made from now.
  bool canResetSpeakers(const base::UUID& recordID);
  // Rebuilds the named transcript from the working result, every choice and move dropped; one
  // undo step that puts the file back byte for byte.
  SpeakersResetOutcome resetSpeakers(const base::UUID& recordID);

  // ---- voice states and strip places (LibraryNamingVoiceStates.cpp)
  VoiceState voiceState(const base::UUID& voiceID) const;
  // The suggested name and its first mark, offered while an untouched field names the voice.
  std::optional<std::pair<std::string, double>> guessCard() const;
  NamingCounts namingCounts() const;
  std::vector<StripPlace> stripPlaces() const;
  void jumpToPlace(std::int64_t line);

  // Replaces the naming context of the open record and raises `namingVersion`.
  void publishNaming(NamingContext context);
  // Takes the naming context out when it is that record's, for a rebuild of the record to keep
  // its result and the people offered; there is no context afterwards either way.
  std::optional<NamingContext> takeContext(const base::UUID& recordID);
  // Keeps in the context the library people the naming field offers.
  void offerPeople(std::vector<Suggestions::LibraryPerson> people);

  // ---- fields
  Observed<std::optional<base::UUID>> selectedVoice;
  // Raised by every assignment of the naming context.
  Observed<std::int64_t> namingVersion;
  Observed<std::vector<RecordPerson>> openPeople;
  // The mark whose clip the model last started.
  Observed<std::optional<base::UUID>> playingMoment;
  Observed<std::optional<base::UUID>> hoveredSpeaker;
  Observed<std::optional<base::UUID>> hoveredVoice;
  // Told what a naming act changed; the window fills it in.
  std::function<void(const NamingAnnouncement&)> announce;
  // The words of a speaker label; the window fills in the catalogue's.
  std::function<std::string(const SpeakerLabel&)> speakerWords = defaultSpeakerWords;

  static std::string defaultSpeakerWords(const SpeakerLabel& label);

 private:
  // The key of the open record's kept speaker list.
  struct SpeakersKey {
    std::optional<base::UUID> record;
    std::int64_t lines = 0;
    std::optional<Timestamp> transcript;
    std::string user;
    bool operator==(const SpeakersKey&) const = default;
  };
  struct SpeakersKept {
    SpeakersKey key;
    std::vector<SpeakerLine> lines;
    std::map<base::UUID, std::int64_t> places;
  };
  // What a turn move expects to find when it is taken back: the turn as moved.
  struct MovedTurn {
    std::int64_t index = 0;
    Transcript::Turn turn;
  };

  const NamingContext* contextHere() const { return context_ ? &*context_ : nullptr; }
  void apply(const std::vector<NamingChange>& changes, LibraryUndoAction action, std::optional<NamingMethod> method,
             std::optional<NamingAnnouncement> announcement);
  // Undo of a naming act: every change whose voice still holds the choice the act wrote.
  void takeBack(const base::UUID& recordID, const std::vector<NamingChange>& reverse,
                const std::vector<NamingChange>& written, LibraryUndoAction action);
  void jumpTo(std::int64_t line, bool fromStrip);
  bool stillMoved(const base::UUID& recordID, const std::vector<MovedTurn>& moved);
  void reassign(const std::vector<TurnMove>& pairs);
  void moveTurnToNewVoice(std::int64_t index, const std::string& name, const std::optional<base::UUID>& personID,
                          bool isUser, const base::UUID& voiceID);
  void unmakeVoice(const base::UUID& voiceID, std::int64_t index, const base::UUID& former, const std::string& name,
                   const std::optional<base::UUID>& personID, bool isUser);
  void selectForUndo(const base::UUID& recordID);
  // Registers an undo step of the record's naming: the record is selected again, then `step` runs.
  void registerUndoOf(const base::UUID& recordID, LibraryUndoAction action, std::function<void(LibraryNaming&)> step);
  // Changes the open record's details on the file-writer queue, lands its marks again and
  // publishes the context; false when nothing was written (a failure has been shown).
  bool writeDetails(RecordingDetails::Mark::DeletedReason kind, const std::function<bool(RecordingDetails&)>& change);
  void undoMove(const base::UUID& madeID, const base::UUID& markID, const base::UUID& attendeeID);
  void restoreMoment(const base::UUID& markID);
  void putBackTranscript(const base::UUID& recordID, const Path& folder, const std::string& bytes,
                         const std::string& redo);
  void settleReset(const Transcript& transcript);
  void keepSpeakers();

  std::optional<NamingContext> context_;
  std::optional<SpeakersKept> speakersKept_;
};

}  // namespace tallowmere
