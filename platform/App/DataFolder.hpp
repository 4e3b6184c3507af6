#pragma once

#include <filesystem>
#include <optional>

namespace tallowmere::platform {

// Where the application keeps its own files (kept log, ledgers, remote configuration, the
// "Recordings" folder): $XDG_DATA_HOME/tallowmere, else ~/.local/share/tallowmere. Only an
// absolute XDG_DATA_HOME counts, as the base-directory rules say. None without either.
std::optional<std::filesystem::path> userDataFolder();

}  // namespace tallowmere::platform
