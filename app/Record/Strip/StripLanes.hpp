#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/OpenRecord.hpp"

// The lanes of the speaker strip: one per voice heard in the shown lines, in the order the voices
// first speak, each with the stretches it speaks in (the model's lane spans) and its colour place.
// Speaker lines that join several voices of one person come with speaker naming; until then each
// voice keeps a lane of its own.
namespace tallowmere::app::StripLanes {

struct Lane {
  base::UUID id;
  std::string name;
  std::int64_t place = 0;  // colour place, in order of first speaking
  std::vector<SecondsRange> marks;
  bool selected = false;
  bool dimmed = false;  // another voice is selected
  bool operator==(const Lane&) const = default;
};

std::vector<Lane> of(const std::vector<DisplayLine>& lines, const std::map<base::UUID, std::vector<SecondsRange>>& spans,
                     const std::optional<base::UUID>& selectedVoice,
                     const std::function<std::string(const SpeakerLabel&)>& speakerWords);

// The moments the recording was paused, and the stretches the transcript does not cover.
std::vector<double> pauses(const std::vector<DisplayLine>& lines);
std::vector<SecondsRange> gaps(const std::vector<DisplayLine>& lines);

}  // namespace tallowmere::app::StripLanes
