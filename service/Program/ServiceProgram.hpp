#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowmere::service {

// What `tallowmere-service` is asked on its command line (`serviceProgramUsage`): serve from a data
// folder, or only say how it is used or which version it is. Without a folder, the data folder is
// "$XDG_DATA_HOME/tallowmere-service" (or "~/.local/share/tallowmere-service").
struct ServiceProgramOptions {
  std::optional<std::filesystem::path> data;
  // Asked for its usage (--help, -h) or its version (--version): it says so and ends, serving nothing.
  bool help = false;
  bool version = false;
  // `backup DIR`: copies the data folder into DIR while its service runs (`backUpServiceFolder`).
  std::optional<std::filesystem::path> backupTo;
  // `check`: every body read whole and hashed, each damaged row named; reads only, beside a running service.
  bool check = false;
  bool operator==(const ServiceProgramOptions&) const = default;
};

std::expected<ServiceProgramOptions, std::string> readServiceProgramArguments(
    std::span<const std::string_view> arguments);

// How the program is started, as --help prints it; a wrong command line prints its first line.
std::string serviceProgramUsage();

// The data folder the options name, or the user's own under the XDG data folder.
std::filesystem::path serviceDataFolder(const ServiceProgramOptions& options);

}  // namespace tallowmere::service
