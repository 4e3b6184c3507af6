#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowmere::platform {

// What `tallowmere-double` is asked to do on its command line:
//   tallowmere-double [--port PORT] [--folder DIR]
// PORT defaults to `defaultPort`; without a folder the program makes a fresh one.
struct DoubleProgramOptions {
  static constexpr int defaultPort = 47380;

  int port = defaultPort;
  std::optional<std::filesystem::path> folder;
  bool operator==(const DoubleProgramOptions&) const = default;
};

// The options of these arguments (the program's name left out), or the line that says what is
// wrong with them.
std::expected<DoubleProgramOptions, std::string> readDoubleProgramArguments(std::span<const std::string_view> arguments);

}  // namespace tallowmere::platform
