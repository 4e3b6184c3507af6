#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowmere::platform {

// What `tallowmere-double` is asked to do on its command line:
//   tallowmere-double [--port PORT] [--folder DIR] [--health-token TOKEN]
// PORT defaults to `defaultPort`; without a folder the program makes a fresh one. TOKEN (16 to 128
// letters, digits, "-" or "_") is what the double answers on its health route, so that whoever
// started it can tell it from another server on the port.
struct DoubleProgramOptions {
  static constexpr int defaultPort = 47380;

  int port = defaultPort;
  std::optional<std::filesystem::path> folder;
  std::optional<std::string> healthToken = std::nullopt;
  bool operator==(const DoubleProgramOptions&) const = default;
};

// The options of these arguments (the program's name left out), or the line that says what is
// wrong with them.
std::expected<DoubleProgramOptions, std::string> readDoubleProgramArguments(
    std::span<const std::string_view> arguments);

}  // namespace tallowmere::platform
