/*
 * Turns the library's speaker lines and display lines into plain values that the strip can compare
 * and paint, and keeps no state between calls. Lanes follow the order of the speaker lines; pauses
 * and gaps follow that of the display lines.
 */
#include "app/Record/Strip/StripLanes.hpp"

#include <algorithm>

namespace tallowmere::app::StripLanes {

std::vector<Lane> of(const Speakers& speakers) {
  std::vector<Lane> lanes;
  for (const auto& line : speakers.lines) {
    Lane lane;
    lane.id = line.id();
    lane.name = speakers.words ? speakers.words(line.label) : std::string();
    for (const auto& voice : line.voiceIDs) {
      if (!lane.place)
        if (auto place = speakers.places.find(voice); place != speakers.places.end()) lane.place = place->second;
      // Each voice's stretches in turn, neither sorted nor merged: the bars are drawn one by one.
      if (auto spans = speakers.spans.find(voice); spans != speakers.spans.end())
        lane.marks.insert(lane.marks.end(), spans->second.begin(), spans->second.end());
    }
    // With no voice selected, lanes are lit but not marked selected. With one selected, a lane is
    // either selected or dimmed, and an unset isSelected dims them.
    const bool lit = !speakers.voiceSelected || (speakers.isSelected && speakers.isSelected(line.voiceIDs));
    lane.selected = speakers.voiceSelected && lit;
    lane.dimmed = !lit;
    lanes.push_back(std::move(lane));
  }
  return lanes;
}

std::vector<double> pauses(const std::vector<DisplayLine>& lines) {
  std::vector<double> at;
  for (const auto& line : lines)
    if (const auto* cut = std::get_if<RecordingDetails::Cut>(&line.content)) at.push_back(cut->at.value);
  return at;
}

// A gap that ends before it starts becomes empty at its start: 12 to 9 gives 12 to 12.
std::vector<SecondsRange> gaps(const std::vector<DisplayLine>& lines) {
  std::vector<SecondsRange> ranges;
  for (const auto& line : lines)
    if (const auto* gap = std::get_if<Transcript::Gap>(&line.content))
      ranges.push_back({gap->start.value, std::max(gap->start.value, gap->end.value)});
  return ranges;
}

}  // namespace tallowmere::app::StripLanes
