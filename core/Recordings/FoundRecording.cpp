/*
 * Gives the folder and the sorting time of a found recording, whichever of its three forms it has.
 */
#include "core/Recordings/FoundRecording.hpp"

#include <limits>

namespace tallowmere {

const std::filesystem::path& FoundRecording::folder() const {
  return std::visit([](const auto& found) -> const std::filesystem::path& { return found.folder; }, value);
}

double FoundRecording::sortKey() const {
  if (auto* found = readable()) return static_cast<double>(found->details.startedAt.millisecondsSince1970) / 1000;
  auto started = std::visit(
      [](const auto& found) -> std::optional<marlowgate::LocalDateTime> {
        // `Readable` has no `started`, so the choice must be made at compile time; a plain `if`
        // would not compile.
        if constexpr (std::is_same_v<std::decay_t<decltype(found)>, Readable>)
          return std::nullopt;
        else
          return found.started;
      },
      value);
  // In a newest-first order minus infinity puts these recordings last.
  if (!started) return -std::numeric_limits<double>::infinity();
  auto moment = Timestamp::fromText(started->text() + ".000+00:00");
  if (!moment) return -std::numeric_limits<double>::infinity();
  return static_cast<double>(moment->millisecondsSince1970) / 1000;
}

}  // namespace tallowmere
