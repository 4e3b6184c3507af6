/*
 * Groups the voices of a record into speaker lines and derives counts, colour slots and per-voice
 * rows from them. `make` is the centre: it walks the voices that have turns, gathers those of one
 * speaker and marks them as covered so that they do not open another line. `places` and
 * `voiceLines` then read such lines. Whether a voice was heard is judged by the transcript's
 * turns, whereas turn counts are taken from the shown lines, so a heard speaker can have a count
 * of 0.
 */
#include "core/Naming/SpeakerLines.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "core/Formats/Attendees.hpp"
#include "core/Naming/VoiceStates.hpp"

namespace tallowmere::SpeakerLines {
namespace {

bool contains(const std::vector<base::UUID>& list, const base::UUID& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Walks the transcript's voices rather than the list, so an id listed twice adds its seconds once
// and an unknown id adds nothing.
double secondsOf(const Transcript& transcript, const std::vector<base::UUID>& voices) {
  double seconds = 0;
  for (const auto& voice : transcript.voices)
    if (contains(voices, voice.id)) seconds += voice.secondsSpoken.value;
  return seconds;
}

}  // namespace

std::vector<base::UUID> speakerVoices(const NamingContext* context, const base::UUID& voiceID) {
  if (!context) return {voiceID};
  const auto names = context->transcript.presentNames();
  auto name = names.find(voiceID);
  // Unnamed voices are not grouped with one another, since nothing says that they belong to the
  // same person.
  if (name == names.end()) return {voiceID};
  const std::string key = Attendees::key(name->second);
  std::vector<base::UUID> voices;
  for (const auto& voice : context->transcript.voicesNeedingAttention()) {
    auto other = names.find(voice.id);
    if (other != names.end() && Attendees::key(other->second) == key) voices.push_back(voice.id);
  }
  return voices;
}

std::vector<base::UUID> voicesNamedAsTheUser(const Transcript& transcript, const std::string& userName) {
  const std::string key = Attendees::key(Attendees::clean(userName));
  // A blank user name claims no voice.
  if (key.empty()) return {};
  const auto names = transcript.presentNames();
  std::vector<base::UUID> voices;
  for (const auto& voice : transcript.voicesNeedingAttention()) {
    auto name = names.find(voice.id);
    if (name != names.end() && Attendees::key(name->second) == key) voices.push_back(voice.id);
  }
  return voices;
}

std::int64_t turnCount(const std::vector<DisplayLine>& lines, const std::vector<base::UUID>& voices) {
  return std::count_if(lines.begin(), lines.end(), [&](const DisplayLine& line) {
    const auto* turn = line.turn();
    return turn && std::any_of(turn->voiceIDs.begin(), turn->voiceIDs.end(),
                               [&](const base::UUID& id) { return contains(voices, id); });
  });
}

// Gives 0 both without a context and for a voice the transcript does not list.
std::int64_t number(const NamingContext* context, const base::UUID& voiceID) {
  if (!context) return 0;
  for (const auto& voice : context->transcript.voices)
    if (voice.id == voiceID) return voice.number;
  return 0;
}

std::int64_t speakerCount(const Transcript& transcript) {
  std::set<base::UUID> heard;
  for (const auto& turn : transcript.turns) heard.insert(turn.voiceID);
  const auto names = transcript.presentNames();
  std::set<std::string> keys;
  for (const auto& voice : transcript.voices) {
    if (!heard.contains(voice.id)) continue;
    auto name = names.find(voice.id);
    // The prefixes keep the three kinds of key apart in one set. Two user voices, two voices named
    // Ann and one unnamed voice give "user", one "name:" key and one "voice:" key, so 3 speakers.
    keys.insert(voice.isUser          ? std::string("user")
                : name != names.end() ? "name:" + Attendees::key(name->second)
                                      : "voice:" + voice.id.text());
  }
  return std::int64_t(keys.size());
}

std::vector<SpeakerLine> make(const NamingContext* context, const std::vector<DisplayLine>& lines,
                              const std::string& userName) {
  if (!context) return {};
  const Transcript& transcript = context->transcript;
  std::set<base::UUID> heard;
  for (const auto& turn : transcript.turns) heard.insert(turn.voiceID);
  auto ordered = transcript.voices;
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  const auto choices = transcript.presentChoices();

  // Voices not taking part are collected first and covered at once, so the main loop passes them
  // by and they share a single line at the end. A user voice is not put here whatever its choice
  // says.
  std::vector<base::UUID> notParticipants;
  for (const auto& voice : ordered) {
    auto choice = choices.find(voice.id);
    if (!voice.isUser && heard.contains(voice.id) && choice != choices.end() && choice->second.notParticipant)
      notParticipants.push_back(voice.id);
  }
  std::set<base::UUID> covered(notParticipants.begin(), notParticipants.end());
  const auto asTheUser = voicesNamedAsTheUser(transcript, userName);
  const bool userHeard = std::any_of(transcript.voices.begin(), transcript.voices.end(),
                                     [&](const auto& voice) { return voice.isUser && heard.contains(voice.id); });
  // When a user voice was heard, voices named like the user join the user's line below and must
  // not open lines of their own. Otherwise they stay uncovered and are grouped by name like anyone
  // else's.
  if (userHeard) covered.insert(asTheUser.begin(), asTheUser.end());

  std::vector<SpeakerLine> unnamed, suggested, users, named;
  for (const auto& voice : ordered) {
    if (!heard.contains(voice.id) || covered.contains(voice.id)) continue;
    SpeakerLine line;
    if (voice.isUser) {
      line.voiceIDs = {voice.id};
      for (const auto& id : asTheUser)
        if (heard.contains(id)) line.voiceIDs.push_back(id);
    } else {
      line.voiceIDs = speakerVoices(context, voice.id);
      // The grouping can come back empty, but a line must hold at least one voice:
      // `SpeakerLine::id()` takes the front of the list, which is undefined for an empty one.
      if (line.voiceIDs.empty()) line.voiceIDs = {voice.id};
    }
    // If voices 1 and 3 are both named Ann, voice 1 opens a line with both, and voice 3 is skipped
    // when the loop reaches it.
    covered.insert(line.voiceIDs.begin(), line.voiceIDs.end());
    line.seconds = secondsOf(transcript, line.voiceIDs);
    const auto choice = transcript.choice(voice.id);
    const bool hasChoice = !std::holds_alternative<Transcript::Choice::None>(choice.value);
    if (voice.isUser) {
      line.label = SpeakerLabel{SpeakerLabel::User{userName}};
    } else if (auto* name = std::get_if<Transcript::Choice::Named>(&choice.value)) {
      line.label = SpeakerLabel{SpeakerLabel::Named{name->name}};
    } else if (hasChoice) {
      line.label = SpeakerLabel{SpeakerLabel::NotParticipant{}};
    } else {
      line.label = SpeakerLabel{SpeakerLabel::Unnamed{voice.number}};
    }
    line.turns = turnCount(lines, line.voiceIDs);
    line.state = VoiceStates::of(context, voice.id);
    const auto* suggestion = std::get_if<VoiceState::Suggested>(&line.state.value);
    // A suggested name replaces the label set above, so this must follow the choice of label. The
    // line then counts as named wherever labels are tested, as in `placesBySpeakingTime`.
    if (suggestion && suggestion->name) line.label = SpeakerLabel{SpeakerLabel::Named{*suggestion->name}};
    line.isUser = voice.isUser;
    // The order of these tests decides the group: a user line stays with the user even when its
    // state is a suggestion, and a suggestion outranks the choice made for the voice.
    if (voice.isUser)
      users.push_back(std::move(line));
    else if (suggestion)
      suggested.push_back(std::move(line));
    else if (!hasChoice)
      unnamed.push_back(std::move(line));
    else
      named.push_back(std::move(line));
  }
  // Just this group is sorted by speaking time; the others keep the order of voice numbers from
  // the loop.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.seconds > b.seconds; });

  std::vector<SpeakerLine> result = std::move(unnamed);
  for (auto* group : {&suggested, &users, &named})
    result.insert(result.end(), std::make_move_iterator(group->begin()), std::make_move_iterator(group->end()));
  if (!notParticipants.empty())
    result.push_back({notParticipants, SpeakerLabel{SpeakerLabel::NotParticipant{}}, false,
                      turnCount(lines, notParticipants), secondsOf(transcript, notParticipants),
                      VoiceState{VoiceState::Confirmed{}}});
  return result;
}

std::map<base::UUID, std::int64_t> placesBySpeakingTime(const std::vector<SpeakerLine>& lines,
                                                        const std::function<double(const SpeakerLine&)>& firstSpoke) {
  std::vector<std::pair<const SpeakerLine*, double>> coloured;
  // Lines labelled unnamed or not taking part get no slot, so their voices are absent from the
  // result and a lookup must allow for that.
  for (const auto& line : lines)
    if (std::holds_alternative<SpeakerLabel::User>(line.label.value) ||
        std::holds_alternative<SpeakerLabel::Named>(line.label.value))
      coloured.push_back({&line, firstSpoke(line)});
  std::stable_sort(coloured.begin(), coloured.end(), [](const auto& a, const auto& b) {
    // Lines of 60, 90 and 60 seconds that first spoke at 5, 0 and 2 get slots 2, 0 and 1. The
    // stable sort leaves full ties in line order.
    if (a.first->seconds != b.first->seconds) return a.first->seconds > b.first->seconds;
    return a.second < b.second;
  });
  std::map<base::UUID, std::int64_t> places;
  // All voices of a line share its slot, so one person has one colour.
  for (std::size_t slot = 0; slot < coloured.size(); ++slot)
    for (const auto& id : coloured[slot].first->voiceIDs) places[id] = std::int64_t(slot);
  return places;
}

std::map<base::UUID, std::int64_t> places(const std::vector<SpeakerLine>& lines, const NamingContext* context) {
  return placesBySpeakingTime(lines, [context](const SpeakerLine& line) {
    // Takes the first matching turn as the transcript lists them, without looking for the smallest
    // start. A line with no turn, or a missing context, gives infinity and so comes last among
    // lines of equal speaking time.
    if (context)
      for (const auto& turn : context->transcript.turns)
        if (contains(line.voiceIDs, turn.voiceID)) return turn.start.value;
    return std::numeric_limits<double>::infinity();
  });
}

std::vector<VoiceLine> voiceLines(const NamingContext* context, const SpeakerLine& line,
                                  const std::vector<DisplayLine>& lines) {
  // A line of one voice has nothing to break down, as its row would repeat the line.
  if (!context || line.voiceIDs.size() < 2) return {};
  std::map<base::UUID, std::int64_t> turns;
  for (const auto& shown : lines) {
    const auto* turn = shown.turn();
    if (!turn) continue;
    // The set keeps a voice listed twice in a turn from counting twice. A turn shared by two of
    // the line's voices counts for both, so the rows can add up to more than the line's own
    // `turns`.
    std::set<base::UUID> distinct(turn->voiceIDs.begin(), turn->voiceIDs.end());
    for (const auto& id : distinct)
      if (contains(line.voiceIDs, id)) ++turns[id];
  }
  std::vector<VoiceLine> result;
  for (const auto& voice : context->transcript.voices)
    if (contains(line.voiceIDs, voice.id))
      result.push_back({voice.id, voice.number, turns[voice.id], voice.secondsSpoken.value, voice.isUser});
  std::stable_sort(result.begin(), result.end(), [](const VoiceLine& a, const VoiceLine& b) {
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return a.number < b.number;
  });
  return result;
}

}  // namespace tallowmere::SpeakerLines
