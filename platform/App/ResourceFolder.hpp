#pragma once

#include <filesystem>

namespace tallowmere::platform {

// Where the program's documents (the string catalogues, the configuration and models documents,
// the acknowledgements) lie: beside the program file in a build folder, else in the data folder of
// the installed layout, "share/tallowmere" next to the "bin" folder that holds the program.
std::filesystem::path resourceFolder(const std::filesystem::path& executable);

// Whether the program runs from an installation: its documents are in the installed layout, not
// beside it as in a build folder.
bool isInstalled(const std::filesystem::path& executable);

// The name of that folder under the installation's "share".
inline constexpr const char* installedResourcesName = "tallowmere";

}  // namespace tallowmere::platform
