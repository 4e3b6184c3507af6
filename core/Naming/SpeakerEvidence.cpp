/*
 * Answers two questions about a voice: what supports a name for its speaker, and whom one of its
 * turns can be moved to. Both widen the asked voice to the voices of the same speaker and compare
 * names by `Attendees::key`. The evidence takes voices and turns from a ready speaker line if one
 * holds the voice, and works them out otherwise. The list of people is built in passes over
 * voices, the user and attendees, where an earlier pass wins a shared name.
 */
#include "core/Naming/SpeakerEvidence.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/Formats/Attendees.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Naming/ProposalMerge.hpp"

namespace tallowmere {

// A voice's own id comes first because unnamed voices all carry an empty name and would otherwise
// share one id. Without a voice, the prefix keeps the user apart from an attendee with the same
// key.
std::string MovePerson::id() const {
  if (voiceID) return voiceID->text();
  return (isUser ? "user:" : "person:") + Attendees::key(name);
}

namespace SpeakerEvidenceOf {
namespace {

// The record's voices that speak in at least one turn. Asked at every key typed in the naming
// field: the walk stops once every voice was heard, which in a meeting where all speak is within
// its first turns, not after thousands.
std::set<base::UUID> voicesWithTurns(const Transcript& transcript) {
  std::set<base::UUID> unheard;
  for (const auto& voice : transcript.voices) unheard.insert(voice.id);
  std::set<base::UUID> heard;
  for (const auto& turn : transcript.turns) {
    // The erase returns 1 just at the first turn of a listed voice, so later turns change nothing
    // and a turn whose voice the transcript does not list is left out.
    if (unheard.erase(turn.voiceID) == 1) heard.insert(turn.voiceID);
    if (unheard.empty()) break;
  }
  return heard;
}

bool contains(const std::vector<base::UUID>& list, const base::UUID& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

std::optional<SpeakerEvidence> evidence(const NamingContext* context, const base::UUID& voiceID,
                                        const std::vector<SpeakerLine>& speakers,
                                        const std::vector<DisplayLine>& lines) {
  if (!context) return std::nullopt;
  const Transcript& transcript = context->transcript;
  SpeakerEvidence evidence;
  auto line = std::find_if(speakers.begin(), speakers.end(),
                           [&](const SpeakerLine& speaker) { return contains(speaker.voiceIDs, voiceID); });
  // Without a line the voices are worked out from the names, and that list can lack the asked
  // voice.
  evidence.voiceIDs = line != speakers.end() ? line->voiceIDs : SpeakerLines::speakerVoices(context, voiceID);
  for (const auto& id : evidence.voiceIDs) evidence.numbers.push_back(SpeakerLines::number(context, id));
  // After this sort a number no longer stands at the same index as its voice in `voiceIDs`.
  std::sort(evidence.numbers.begin(), evidence.numbers.end());
  for (const auto& voice : transcript.voices)
    if (contains(evidence.voiceIDs, voice.id)) evidence.seconds += voice.secondsSpoken.value;

  std::map<base::UUID, std::string> attendeeNames;
  for (const auto& attendee : context->details.presentAttendees()) attendeeNames.emplace(attendee.id, attendee.name);
  if (context->landing) {
    // A mark counts when it landed on one of the speaker's voices; marks that landed nowhere or on
    // someone else are passed over.
    for (const auto& mark : context->details.presentMarks()) {
      auto landed = context->landing->voiceOfMark.find(mark.id);
      if (landed == context->landing->voiceOfMark.end() || !contains(evidence.voiceIDs, landed->second)) continue;
      auto name = attendeeNames.find(mark.attendeeID);
      evidence.moments.push_back(
          {mark.id, mark.at.value, name == attendeeNames.end() ? "" : name->second, mark.attendeeID});
    }
    std::vector<MarkLanding::PersonProposal> proposals;
    for (const auto& id : evidence.voiceIDs)
      if (auto found = context->landing->byVoice.find(id); found != context->landing->byVoice.end())
        proposals.insert(proposals.end(), found->second.begin(), found->second.end());
    // Merging runs over the proposals of all the speaker's voices together. Ann at 3 s on one
    // voice and at 9 s on another is one person with times 3 and 9, hence `Said`; two different
    // keys make a `Conflict`. With no proposals the value stays `None`.
    auto people = ProposalMerge::merged(proposals);
    if (people.size() == 1)
      evidence.proposal.value = SpeakerEvidence::Proposal::Said{people.front().name, people.front().times};
    else if (people.size() > 1)
      evidence.proposal.value = SpeakerEvidence::Proposal::Conflict{std::move(people)};
  }
  // The name and the not-taking-part flag come from the asked voice alone, while seconds, turns
  // and moments cover all the speaker's voices.
  const auto choice = transcript.choice(voiceID);
  if (auto* named = std::get_if<Transcript::Choice::Named>(&choice.value)) evidence.name = named->name;
  evidence.isNotParticipant = std::holds_alternative<Transcript::Choice::NotParticipant>(choice.value);
  evidence.turns = line != speakers.end() ? line->turns : SpeakerLines::turnCount(lines, evidence.voiceIDs);
  return evidence;
}

std::vector<MovePerson> people(const NamingContext* context, const base::UUID& voiceID, const std::string& userName,
                               const std::string& collationLocale) {
  if (!context) return {};
  const Transcript& transcript = context->transcript;
  const auto names = transcript.presentNames();
  const auto choices = transcript.presentChoices();
  const auto own = SpeakerLines::speakerVoices(context, voiceID);
  // Names the speaker already has, so that a turn is not offered a move to the person it belongs
  // to.
  std::set<std::string> ownKeys;
  for (const auto& id : own)
    if (auto name = names.find(id); name != names.end()) ownKeys.insert(Attendees::key(name->second));
  const auto withTurns = voicesWithTurns(transcript);
  const std::string user = Attendees::clean(userName);
  const std::optional<std::string> userKey = user.empty() ? std::nullopt : std::optional(Attendees::key(user));
  const bool hasUserVoice =
      std::any_of(transcript.voices.begin(), transcript.voices.end(), [](const auto& voice) { return voice.isUser; });
  const auto notParticipants = transcript.notParticipants();
  auto personOf = [&](const base::UUID& id) -> std::optional<base::UUID> {
    auto choice = choices.find(id);
    return choice == choices.end() ? std::nullopt : choice->second.personID;
  };

  // Holds "user" for the user and "name:" plus the key for others, so a person whose key is "user"
  // cannot block the user's entry.
  std::set<std::string> taken;
  std::vector<MovePerson> named, unnamed;
  auto addUser = [&](std::optional<base::UUID> voice, std::optional<base::UUID> person) {
    taken.insert("user");
    named.push_back({SpeakerLabel{SpeakerLabel::User{user}}, user, voice, person, false, true});
  };
  auto ordered = transcript.voices;
  // With voices in order of number, the lowest-numbered eligible voice of a name is the one its
  // entry points to.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  for (const auto& voice : ordered) {
    if (!withTurns.contains(voice.id) || contains(own, voice.id)) continue;
    if (voice.isUser) {
      if (!taken.contains("user")) addUser(voice.id, std::nullopt);
      continue;
    }
    if (notParticipants.contains(voice.id)) continue;
    auto name = names.find(voice.id);
    if (name == names.end()) {
      unnamed.push_back({SpeakerLabel{SpeakerLabel::Unnamed{voice.number}}, "", voice.id, std::nullopt, false, false});
      continue;
    }
    const std::string key = Attendees::key(name->second);
    // While no voice is marked as the user's, a voice bearing the user's name stands in for the
    // user and gets the user's label. Once such a voice exists, this branch is skipped and the
    // name is treated like any other.
    if (userKey && !hasUserVoice && key == *userKey) {
      if (!ownKeys.contains(key) && !taken.contains("user")) addUser(voice.id, personOf(voice.id));
      continue;
    }
    if (ownKeys.contains(key) || !taken.insert("name:" + key).second) continue;
    named.push_back(
        {SpeakerLabel{SpeakerLabel::Named{name->second}}, name->second, voice.id, personOf(voice.id), false, false});
  }
  const bool ownIsUser = std::any_of(own.begin(), own.end(), [&](const base::UUID& id) {
    return std::any_of(transcript.voices.begin(), transcript.voices.end(),
                       [&](const auto& voice) { return voice.id == id && voice.isUser; });
  });
  // The user is offered without a voice when no pass above added them, unless the asked speaker is
  // the user by voice or by name.
  if (!ownIsUser && !taken.contains("user") && userKey && !ownKeys.contains(*userKey))
    addUser(std::nullopt, std::nullopt);
  // Attendees come after the voices, so one who already has an entry through a voice keeps that
  // entry and its voice id.
  for (const auto& attendee : context->details.presentAttendees()) {
    const std::string key = Attendees::key(attendee.name);
    if (key.empty() || ownKeys.contains(key) || (userKey && key == *userKey)) continue;
    if (!taken.insert("name:" + key).second) continue;
    named.push_back(
        {SpeakerLabel{SpeakerLabel::Named{attendee.name}}, attendee.name, std::nullopt, std::nullopt, true, false});
  }
  StandardCollation collation(collationLocale);
  std::stable_sort(named.begin(), named.end(),
                   [&](const MovePerson& a, const MovePerson& b) { return collation.less(a.name, b.name); });
  // Unnamed voices are added after the sort: their empty names would give the collation nothing to
  // order by, and they are already in order of number.
  named.insert(named.end(), unnamed.begin(), unnamed.end());
  return named;
}

}  // namespace SpeakerEvidenceOf
}  // namespace tallowmere
