#include "service/Program/ServiceProgram.hpp"

#include <cstdlib>

namespace tallowmere::service {

std::expected<ServiceProgramOptions, std::string> readServiceProgramArguments(
    std::span<const std::string_view> arguments) {
  ServiceProgramOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--data" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      options.data = std::filesystem::path(arguments[++i]);
    } else {
      return std::unexpected("unknown argument: " + std::string(arguments[i]));
    }
  }
  return options;
}

std::filesystem::path serviceDataFolder(const ServiceProgramOptions& options) {
  if (options.data) return *options.data;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome == '/') return std::filesystem::path(dataHome) / "tallowmere-service";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "tallowmere-service";
}

}  // namespace tallowmere::service
