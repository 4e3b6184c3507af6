#pragma once

#include <string>
#include <variant>

namespace tallowmere {

// Where transcription requests go: through the maker's service at its address, or directly to
// the outside speech-to-text service with the person's own key.
struct TallowmereRoute {
  std::string serviceBaseURL;
  bool operator==(const TallowmereRoute&) const = default;
};
struct OpenAIRoute {
  bool operator==(const OpenAIRoute&) const = default;
};
using TranscriptionRoute = std::variant<TallowmereRoute, OpenAIRoute>;

}  // namespace tallowmere
