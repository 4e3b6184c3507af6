#pragma once

#include <optional>
#include <string>

#include "core/Configuration/TallowmereFeature.hpp"

namespace tallowmere {

// A feature switched off, as the application sees it: the words to show in its place and,
// when the configuration gives one that reads as an https address, a link.
struct KillSwitch {
  TallowmereFeature feature = TallowmereFeature::openAITranscription;
  std::string message;
  std::optional<std::string> link;

  bool operator==(const KillSwitch&) const = default;
};

}  // namespace tallowmere
