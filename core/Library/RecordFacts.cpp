/*
 * Derives what is shown about a record from its state, speaker lines and attendees. The functions
 * keep no state: each takes all it needs as arguments and returns a value. Selection works on
 * voices rather than line numbers, so step and opensNaming first look up the line of a voice
 * through lineOfFact.
 */
#include "core/Library/RecordFacts.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/Formats/Attendees.hpp"

namespace tallowmere::RecordFacts {
namespace {

std::string lowerCasedFact(std::string_view name) { return Attendees::key(name); }

// A line can carry several voices; the first line holding this one wins.
std::optional<std::size_t> lineOfFact(const std::vector<SpeakerLine>& lines, const base::UUID& voice) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::ranges::find(lines[i].voiceIDs, voice) != lines[i].voiceIDs.end()) return i;
  return std::nullopt;
}

}  // namespace

Content content(const std::optional<MergeProgress>& merging, std::int64_t selected, bool hasOpen) {
  // A merge outranks a selection, and a selection of several outranks the open record.
  if (merging) return {Content::Merging{merging->joined, static_cast<std::int64_t>(merging->sourceIDs.size())}};
  if (selected > 1) return {Content::Several{selected}};
  if (!hasOpen) return {Content::NoRecord{}};
  return {Content::Record{}};
}

std::optional<Voices> voices(const OpenRecord& open, const NamingCounts& counts) {
  // Checked apart from the body, so a failed record gets no voices even when its body holds lines.
  if (open.state.is<LibraryRowState::Failed>()) return std::nullopt;
  if (!open.body.as<OpenRecord::Body::Lines>()) return std::nullopt;
  return Voices{counts};
}

bool hasRecordingBlocks(const OpenRecord& open, bool audioHasPlace) {
  return open.file || open.screen || open.camera || !open.images.empty() || !open.microphoneStretches.empty() ||
         audioHasPlace;
}

marlowgate::Timestamp finishMoment(const marlowgate::Timestamp& start, double length) {
  // Negative, infinite and NaN lengths count as 0, so the finish is the start; 1.5 s adds 1500 ms.
  const double seconds = std::isfinite(length) && length > 0 ? length : 0;
  // Far beyond any recording; keeps the sum inside 64 bits whatever the details said.
  const double cappedMs = std::min(seconds * 1000.0, 1e15);
  return {start.millisecondsSince1970 + static_cast<std::int64_t>(std::llround(cappedMs)), start.offsetSeconds};
}

std::vector<RecordPerson> silentAttendees(const std::vector<SpeakerLine>& lines,
                                          const std::vector<RecordPerson>& people) {
  std::set<std::string> speakers;
  for (const auto& line : lines) {
    if (const auto* user = std::get_if<SpeakerLabel::User>(&line.label.value))
      speakers.insert(lowerCasedFact(user->name));
    else if (const auto* named = std::get_if<SpeakerLabel::Named>(&line.label.value))
      speakers.insert(lowerCasedFact(named->name));
  }
  std::vector<RecordPerson> out;
  for (const auto& person : people)
    if (!person.spoke && !speakers.contains(lowerCasedFact(person.name))) out.push_back(person);
  return out;
}

// With three lines and the last selected, a step of 1 stays on the last. With nothing selected, or
// a voice that no line holds, the first line is taken whatever the step.
std::optional<base::UUID> step(const std::vector<SpeakerLine>& lines, const std::optional<base::UUID>& selected,
                               bool editing, int by) {
  if (editing || lines.empty()) return std::nullopt;
  std::size_t next = 0;
  if (const auto at = selected ? lineOfFact(lines, *selected) : std::nullopt) {
    const auto last = static_cast<std::int64_t>(lines.size()) - 1;
    next = static_cast<std::size_t>(std::clamp(static_cast<std::int64_t>(*at) + by, std::int64_t{0}, last));
  }
  return lines[next].id();
}

bool opensNaming(const std::vector<SpeakerLine>& lines, const std::optional<base::UUID>& selected, bool editing,
                 bool isUserVoice) {
  if (editing || !selected || isUserVoice) return false;
  if (const auto at = lineOfFact(lines, *selected))
    return !std::holds_alternative<SpeakerLabel::NotParticipant>(lines[*at].label.value);
  // A selected voice that has no line can still be named.
  return true;
}

RowColour rowColour(const SpeakerLine& line, bool anySelected, bool isSelectedSpeaker,
                    const std::map<base::UUID, std::int64_t>& places, std::int64_t colours) {
  if (anySelected && !isSelectedSpeaker) return {RowColour::Dim{}};
  // The first voice with a place decides. The double modulo keeps the slot in range for negative
  // places: with 8 colours, place 10 gives 2 and place -1 gives 7.
  for (const auto& voice : line.voiceIDs)
    if (const auto place = places.find(voice); place != places.end() && colours > 0)
      return {RowColour::Slot{((place->second % colours) + colours) % colours}};
  return {RowColour::Unnamed{}};
}

double barShare(double seconds, double longest) {
  // Written as a negation so that a NaN longest gives 0 too, not only zero and below.
  if (!(longest > 0) || !std::isfinite(seconds)) return 0;
  return std::clamp(seconds / longest, 0.0, 1.0);
}

}  // namespace tallowmere::RecordFacts
