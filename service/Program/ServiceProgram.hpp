#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowmere::service {

// What `tallowmere-service` is asked on its command line:
//   tallowmere-service [--data DIR]
// Without a folder, the data folder is "$XDG_DATA_HOME/tallowmere-service" (or
// "~/.local/share/tallowmere-service").
struct ServiceProgramOptions {
  std::optional<std::filesystem::path> data;
  bool operator==(const ServiceProgramOptions&) const = default;
};

std::expected<ServiceProgramOptions, std::string> readServiceProgramArguments(
    std::span<const std::string_view> arguments);

// The data folder the options name, or the user's own under the XDG data folder.
std::filesystem::path serviceDataFolder(const ServiceProgramOptions& options);

}  // namespace tallowmere::service
