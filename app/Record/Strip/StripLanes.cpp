#include "app/Record/Strip/StripLanes.hpp"

#include <algorithm>

namespace tallowmere::app::StripLanes {

std::vector<Lane> of(const std::vector<DisplayLine>& lines, const std::map<base::UUID, std::vector<SecondsRange>>& spans,
                     const std::optional<base::UUID>& selectedVoice,
                     const std::function<std::string(const SpeakerLabel&)>& speakerWords) {
  std::vector<Lane> lanes;
  for (const auto& line : lines) {
    const auto* turn = line.turn();
    if (!turn) continue;
    for (const auto& voice : turn->voiceIDs) {
      if (std::any_of(lanes.begin(), lanes.end(), [&](const Lane& lane) { return lane.id == voice; })) continue;
      Lane lane;
      lane.id = voice;
      lane.name = speakerWords ? speakerWords(turn->speaker) : std::string();
      lane.place = static_cast<std::int64_t>(lanes.size());
      if (auto found = spans.find(voice); found != spans.end()) lane.marks = found->second;
      lane.selected = selectedVoice == voice;
      lane.dimmed = selectedVoice && !lane.selected;
      lanes.push_back(std::move(lane));
    }
  }
  return lanes;
}

std::vector<double> pauses(const std::vector<DisplayLine>& lines) {
  std::vector<double> at;
  for (const auto& line : lines)
    if (const auto* cut = std::get_if<RecordingDetails::Cut>(&line.content)) at.push_back(cut->at.value);
  return at;
}

std::vector<SecondsRange> gaps(const std::vector<DisplayLine>& lines) {
  std::vector<SecondsRange> ranges;
  for (const auto& line : lines)
    if (const auto* gap = std::get_if<Transcript::Gap>(&line.content))
      ranges.push_back({gap->start.value, std::max(gap->start.value, gap->end.value)});
  return ranges;
}

}  // namespace tallowmere::app::StripLanes
