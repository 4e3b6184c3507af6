/*
 * Reads a debug build's poll setting as seconds; the parsing is apart from the environment read,
 * so it takes text from anywhere.
 */
#include "platform/App/DebugSyncPace.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tallowmere::platform::DebugSyncPace {

std::optional<double> pollSecondsOf(const char* setting) {
  if (!setting) return std::nullopt;
  const std::string_view text(setting);
  int seconds = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Comparing `end` refuses trailing text: "30s" parses 30 but stops at the 's', so it gives none.
  if (failed != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > 300) return std::nullopt;
  return double(seconds);
}

std::optional<double> pollSeconds() {
#ifdef TALLOWMERE_DEBUG_SWITCHES
  return pollSecondsOf(std::getenv("TALLOWMERE_SYNC_POLL_SECONDS"));
#else
  return std::nullopt;
#endif
}

}  // namespace tallowmere::platform::DebugSyncPace
