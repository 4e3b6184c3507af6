#include "core/Transcription/OpenAIKeyCheck.hpp"

#include <algorithm>

namespace tallowmere {

KeyCheckOutcome OpenAIKeyCheck::check(const std::string& key) {
  const bool sendable = !key.empty() && std::ranges::all_of(key, [](char c) { return c > 0x20 && c < 0x7f; });
  if (!sendable) return KeyCheckOutcome::rejected;
  return outcome(transport_->status(endpoint, key));
}

KeyCheckOutcome OpenAIKeyCheck::outcome(std::optional<int> status) {
  if (!status) return KeyCheckOutcome::couldNotCheck;
  if (*status >= 200 && *status <= 299) return KeyCheckOutcome::valid;
  if (*status == 401) return KeyCheckOutcome::rejected;
  return KeyCheckOutcome::couldNotCheck;
}

}  // namespace tallowmere
