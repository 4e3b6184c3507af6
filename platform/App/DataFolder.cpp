#include "platform/App/DataFolder.hpp"

#include <cstdlib>

namespace tallowmere::platform {

std::optional<std::filesystem::path> userDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::filesystem::path(data) / "tallowmere";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".local" / "share" / "tallowmere";
  return std::nullopt;
}

}  // namespace tallowmere::platform
