#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tallowmere::service {

// Makes the folder (and its parents) when missing and holds it to what the service keeps there: a
// real folder, not a link, owned by this user, readable by no one else (mode 0700, set when it is
// laxer). The failure says why, for the log.
std::expected<void, std::string> makePrivateFolder(const std::filesystem::path& folder);

}  // namespace tallowmere::service
