#pragma once

#include <stop_token>
#include <variant>

#include "core/Service/ServiceError.hpp"

namespace tallowmere {

// True for a call that got no usable answer: the connection dropped, the answer was cut short, or
// it did not read. A refusal is the service's word and is never asked again.
inline bool answerWasCut(const ServiceError& error) {
  return std::holds_alternative<ServiceUnreachable>(error) || std::holds_alternative<ServiceBadAnswer>(error);
}

// Runs `attempt`, and once more at once when its answer was cut and no stop was asked for. Reads
// change nothing, a repeated upload start leaves an unused upload the service lets lapse, a
// storage PUT writes the same bytes again, and a tombstone that landed unheard comes back as a
// conflict the engine looks up. An upload's commit is the one step that needs more (see `send`).
template <typename Attempt>
auto askedAgainWhenCut(Attempt&& attempt, const std::stop_token& stop) {
  auto result = attempt();
  if (!result && answerWasCut(result.error()) && !stop.stop_requested()) result = attempt();
  return result;
}

}  // namespace tallowmere
