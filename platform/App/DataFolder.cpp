/*
 * Works out the data folder from the environment without creating it; a named debug instance gets
 * a folder of its own beside the usual one.
 */
#include "platform/App/DataFolder.hpp"

#include <cstdlib>

#include "platform/App/DebugInstance.hpp"

namespace tallowmere::platform {

std::optional<std::filesystem::path> userDataFolder() {
  const auto folder = DebugInstance::named("tallowmere", '-');
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::filesystem::path(data) / folder;
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".local" / "share" / folder;
  return std::nullopt;
}

}  // namespace tallowmere::platform
