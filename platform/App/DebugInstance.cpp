/*
 * Gives a debug instance its own names, so that it can run beside the usual one; without
 * TALLOWMERE_DEBUG_SWITCHES the environment is not read.
 */
#include "platform/App/DebugInstance.hpp"

#include <algorithm>
#include <cstdlib>

namespace tallowmere::platform::DebugInstance {

std::optional<std::string> nameOf(const char* setting) {
  if (!setting) return std::nullopt;
  const std::string_view text(setting);
  // The name goes into paths, so separators and dots are excluded.
  const bool plain = !text.empty() && text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  if (!plain) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> name() {
#ifdef TALLOWMERE_DEBUG_SWITCHES
  return nameOf(std::getenv("TALLOWMERE_INSTANCE"));
#else
  return std::nullopt;
#endif
}

std::string named(std::string_view base, char separator) {
  const auto instance = name();
  if (!instance) return std::string(base);
  // With instance "b2", named("tallowmere", '-') gives "tallowmere-b2".
  return std::string(base) + separator + *instance;
}

}  // namespace tallowmere::platform::DebugInstance
