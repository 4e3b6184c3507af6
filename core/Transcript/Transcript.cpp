/*
 * Answers the naming questions asked of a transcript, changes its name entries, and reads and
 * writes it as JSON. The queries keep nothing between calls: they walk `voices`, `names` and
 * `turns` afresh, so a result is a snapshot that later changes do not reach. Two of them carry the
 * rest: `presentChoices` says what was decided, `voicesNeedingAttention` says who speaks and is
 * not the user, and `voicesNeedingNames` is the second without the first. New name entries are
 * made through `chooseVoiceName`, and `updatedAt` is stamped beside it. Decoding reads a record's
 * fields first and then refuses times out of range.
 */
#include "core/Transcript/Transcript.hpp"

#include <algorithm>
#include <cmath>

#include "core/Formats/Attendees.hpp"
#include "core/Transcript/DocumentNumbers.hpp"
#include "core/Transcript/NameText.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

// The last live entry of a voice in list order, if any.
Transcript::Name* lastLive(std::vector<Transcript::Name>& names, const base::UUID& voiceID) {
  // The pointer leads into `names`, so it must not be used once an entry is appended, which may
  // move the whole list.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it->voiceID == voiceID && it->isLive()) return &*it;
  }
  return nullptr;
}

}  // namespace

std::set<base::UUID> Transcript::userVoices() const {
  std::set<base::UUID> ids;
  for (const auto& voice : voices) {
    if (voice.isUser) ids.insert(voice.id);
  }
  return ids;
}

// A later entry overwrites an earlier one, so a voice with two live entries gets the last in list
// order, the same one `lastLive` finds. A mark as not a participant counts as a choice too.
std::map<base::UUID, Transcript::Name> Transcript::presentChoices() const {
  const auto users = userVoices();
  std::map<base::UUID, Name> choices;
  for (const auto& entry : names) {
    if (entry.isLive() && !users.contains(entry.voiceID)) choices.insert_or_assign(entry.voiceID, entry);
  }
  return choices;
}

// Narrower than `presentChoices`: a voice marked as not a participant, or live with an empty name,
// has a choice but no name here. Such a voice needs no naming and yet is not counted by
// `voicesNamed`.
std::map<base::UUID, std::string> Transcript::presentNames() const {
  const auto users = userVoices();
  std::map<base::UUID, std::string> present;
  for (const auto& entry : names) {
    if (entry.isLive() && !entry.notParticipant && !entry.name.empty() && !users.contains(entry.voiceID)) {
      present.insert_or_assign(entry.voiceID, entry.name);
    }
  }
  return present;
}

// Gives none for the user's own voice even when it has a live entry, because `presentChoices`
// leaves those voices out.
Transcript::Choice Transcript::choice(const base::UUID& voiceID) const {
  const auto choices = presentChoices();
  auto it = choices.find(voiceID);
  if (it == choices.end()) return Choice::none();
  if (it->second.notParticipant) return Choice::notParticipant();
  return Choice::name(it->second.name);
}

std::set<base::UUID> Transcript::notParticipants() const {
  std::set<base::UUID> ids;
  for (const auto& entry : names) {
    if (entry.isLive() && entry.notParticipant) ids.insert(entry.voiceID);
  }
  return ids;
}

std::vector<Transcript::Voice> Transcript::voicesNeedingAttention() const {
  // The voices that speak, gathered in a short list: a meeting has a handful of voices and
  // thousands of turns, which come in runs of one voice, and the windows ask at every keystroke.
  std::vector<base::UUID> speaking;
  const base::UUID* previous = nullptr;
  for (const auto& turn : turns) {
    // Saves the search for the rest of a run: turns by A, A, A, B, A cause three searches, not
    // five. `previous` points into `turns`, which stays untouched here.
    if (previous && *previous == turn.voiceID) continue;
    previous = &turn.voiceID;
    if (std::find(speaking.begin(), speaking.end(), turn.voiceID) == speaking.end()) speaking.push_back(turn.voiceID);
  }
  std::vector<Voice> out;
  for (const auto& voice : voices) {
    if (!voice.isUser && std::find(speaking.begin(), speaking.end(), voice.id) != speaking.end()) out.push_back(voice);
  }
  // Stable, so voices that share a number keep their order in `voices`.
  std::stable_sort(out.begin(), out.end(), [](const Voice& a, const Voice& b) { return a.number < b.number; });
  return out;
}

std::vector<Transcript::Voice> Transcript::voicesNeedingNames() const {
  const auto choices = presentChoices();
  auto out = voicesNeedingAttention();
  std::erase_if(out, [&](const Voice& v) { return choices.contains(v.id); });
  return out;
}

// Counted over the voices that speak, so a name given to a voice without turns adds nothing.
std::int64_t Transcript::voicesNamed() const {
  const auto present = presentNames();
  const auto attention = voicesNeedingAttention();
  return std::count_if(attention.begin(), attention.end(), [&](const Voice& v) { return present.contains(v.id); });
}

std::int64_t Transcript::voicesNotParticipant() const {
  const auto marked = notParticipants();
  const auto attention = voicesNeedingAttention();
  return std::count_if(attention.begin(), attention.end(), [&](const Voice& v) { return marked.contains(v.id); });
}

std::int64_t Transcript::voicesToName() const { return static_cast<std::int64_t>(voicesNeedingNames().size()); }

// `heldAt` stays set once the last voice has its choice; the state turns to named by itself, and
// back to held if a choice is withdrawn.
Transcript::State Transcript::state() const {
  if (!heldAt) return State::transcribed;
  return voicesNeedingNames().empty() ? State::named : State::held;
}

// Any live entry counts here, even a mark as not a participant.
bool Transcript::userVoiceLacksEntry() const {
  std::set<base::UUID> entered;
  for (const auto& entry : names) {
    if (entry.isLive()) entered.insert(entry.voiceID);
  }
  for (const auto& voice : voices) {
    if (voice.isUser && !entered.contains(voice.id)) return true;
  }
  return false;
}

// The length of the union of the gaps, so that time missing on two tracks is counted once. Gaps of
// 0–10, 5–15 and 20–25 seconds add 10, then 5 beyond the reach of 10, then 5: 20 in all.
double Transcript::missingSeconds() const {
  auto sorted = gaps;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Gap& a, const Gap& b) { return a.start < b.start; });
  double total = 0;
  // Minus infinity lets the first gap count from its own start, wherever that lies.
  double reach = -INFINITY;
  for (const auto& gap : sorted) {
    // Written as a negation so that a time that is not a number is skipped along with empty and
    // reversed gaps.
    if (!(gap.end.value > gap.start.value)) continue;
    const double from = std::max(gap.start.value, reach);
    if (gap.end.value > from) total += gap.end.value - from;
    reach = std::max(reach, gap.end.value);
  }
  return total;
}

void Transcript::choose(const Choice& choice, const base::UUID& voiceID, const std::optional<base::UUID>& personID,
                        const Timestamp& at) {
  chooseVoiceName(names, choice, voiceID, personID, at);
  updatedAt = at;
}

// Returns whether any entry was written, which tells the caller if there is something to save.
// `updatedAt` moves only in that case.
bool Transcript::writeUserName(const std::string& name, bool onlyWhereAbsent, const Timestamp& at) {
  const std::string cleaned = Attendees::clean(name);
  if (cleaned.empty()) return false;
  bool changed = false;
  for (const auto& voice : voices) {
    if (!voice.isUser) continue;
    if (const Name* last = lastLive(names, voice.id)) {
      if (onlyWhereAbsent) continue;
      // The same name again makes no new entry. A mark or a person link on the last entry still
      // leads to a new one, even when the names are equal.
      if (!last->notParticipant && !last->personID && NameText::canonicallyEqual(last->name, cleaned)) continue;
    }
    chooseVoiceName(names, Choice::name(cleaned), voice.id, std::nullopt, at);
    updatedAt = at;
    changed = true;
  }
  return changed;
}

void Transcript::receivedFromSender(const std::string& senderName, const Timestamp& at) {
  for (auto& voice : voices) {
    if (!voice.isUser) continue;
    // From here on the voice is an ordinary one: if it has turns, the naming queries include it.
    voice.isUser = false;
    // A name already on the voice is kept and loses only its person link. A voice with no live
    // entry, a mark or an empty name gets the sender's name instead.
    if (Name* last = lastLive(names, voice.id); last && !last->notParticipant && !last->name.empty()) {
      if (last->personID) {
        last->personID.reset();
        last->updatedAt = at;
      }
      continue;
    }
    chooseVoiceName(names, Choice::name(senderName), voice.id, std::nullopt, at);
  }
  updatedAt = at;
}

std::string_view toText(Transcript::State state) {
  switch (state) {
    case Transcript::State::held:
      return "held";
    case Transcript::State::named:
      return "named";
    case Transcript::State::transcribed:
      return "transcribed";
  }
  // Reached only by a value outside the enumeration.
  return "transcribed";
}

MARLOWGATE_CODED_FIELDS(Transcript::Run, engine, model, startedAt, completedAt)

template <typename Coder, typename Record>
void codeTranscriptVoice(Coder& coder, Record& record) {
  // One field list serves both directions, with `Coder` as the reader or the writer, so the two
  // cannot drift apart.
  MARLOWGATE_FIELDS(coder, record, id, number, isUser, place, secondsSpoken);
}

void decode(marlowgate::ObjectReader& in, Transcript::Voice& voice) {
  codeTranscriptVoice(in, voice);
  if (!isSaneSeconds(voice.secondsSpoken)) in.fail("secondsSpoken");
}

MARLOWGATE_WRITTEN_BY(Transcript::Voice, codeTranscriptVoice)

template <typename Coder, typename Record>
void codeTranscriptTurn(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, voiceID, start, end, text);
}

void decode(marlowgate::ObjectReader& in, Transcript::Turn& turn) {
  codeTranscriptTurn(in, turn);
  if (!isSaneSeconds(turn.start, true)) in.fail("start");
  if (!isSaneSeconds(turn.end, true)) in.fail("end");
}

MARLOWGATE_WRITTEN_BY(Transcript::Turn, codeTranscriptTurn)

template <typename Coder, typename Record>
void codeTranscriptGap(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, start, end, source);
}

void decode(marlowgate::ObjectReader& in, Transcript::Gap& gap) {
  codeTranscriptGap(in, gap);
  if (!isSaneSeconds(gap.start, true)) in.fail("start");
  if (!isSaneSeconds(gap.end, true)) in.fail("end");
}

MARLOWGATE_WRITTEN_BY(Transcript::Gap, codeTranscriptGap)

template <typename Coder, typename Record>
void codeTranscript(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, recordingID, resultID, heldAt, run, voices, names, turns);
  // Documents from before gaps were kept have none.
  coder.fieldOr("gaps", record.gaps, std::vector<Transcript::Gap>{});
}

MARLOWGATE_CODED_BY(Transcript, codeTranscript)

const std::vector<std::string>& Transcript::fieldPaths() { return marlowgate::listedPathsOnce<Transcript>(); }

namespace FileKinds {

// The steps leave old documents as they are. What a first-version file does need, new turns, takes
// the result file as well and is done in `TranscriptStore::read`.
const marlowgate::FileKind<Transcript>& transcript() {
  auto unchanged = [](marlowgate::JSONObject&) { return true; };
  // Each step is keyed by the version it starts from, so raising the version calls for one more
  // step here.
  static const marlowgate::FileKind<Transcript> kind("transcript", 4, {{1, unchanged}, {2, unchanged}, {3, unchanged}});
  return kind;
}

}  // namespace FileKinds

}  // namespace tallowmere
