#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Naming/SpeakerLines.hpp"

// The lanes of the speaker strip: one per speaker line of the open record, in the model's order,
// each with the stretches its voices speak in (the model's lane spans) and its colour place.
namespace tallowmere::app::StripLanes {

struct Lane {
  base::UUID id;  // the speaker line's first voice
  std::string name;
  // The colour place of the line's first voice that has one; none: the unnamed colour.
  std::optional<std::int64_t> place;
  std::vector<SecondsRange> marks;
  bool selected = false;
  bool dimmed = false;  // another speaker is selected
  bool operator==(const Lane&) const = default;
};

// What the lanes are made of, as the library model gives it.
struct Speakers {
  const std::vector<SpeakerLine>& lines;
  const std::map<base::UUID, std::int64_t>& places;
  const std::map<base::UUID, std::vector<SecondsRange>>& spans;
  bool voiceSelected = false;
  // Whether the line of those voices is the selected (or hovered) speaker.
  std::function<bool(const std::vector<base::UUID>&)> isSelected;
  std::function<std::string(const SpeakerLabel&)> words;
};

std::vector<Lane> of(const Speakers& speakers);

// The moments the recording was paused, and the stretches the transcript does not cover.
std::vector<double> pauses(const std::vector<DisplayLine>& lines);
std::vector<SecondsRange> gaps(const std::vector<DisplayLine>& lines);

}  // namespace tallowmere::app::StripLanes
