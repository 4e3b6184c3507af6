/*
 * Reads command-line words in pairs, a name and then its value, and stops at the first one it
 * cannot accept with a line that says why. Port and token each pass their own check before they
 * are stored, so a returned set of options holds no unchecked value.
 */
#include "platform/ServiceDouble/DoubleProgram.hpp"

#include <algorithm>
#include <charconv>

namespace tallowmere::platform {

namespace {

std::optional<int> doubleProgramPort(std::string_view text) {
  int port = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), port);
  // `from_chars` stops quietly at the first character that is no digit: "80x" gives 80 with `end`
  // before the x, so the end is compared too. "70000" fits an int and falls to the range test.
  if (failed != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool doubleProgramToken(std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
  // `all_of` holds for an empty text, so it is the length that turns that down.
  return plain && text.size() >= 16 && text.size() <= 128;
}

}  // namespace

std::expected<DoubleProgramOptions, std::string> readDoubleProgramArguments(
    std::span<const std::string_view> arguments) {
  DoubleProgramOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto argument = arguments[i];
    if (argument != "--port" && argument != "--folder" && argument != "--health-token")
      return std::unexpected("unknown argument: " + std::string(argument));
    if (i + 1 == arguments.size()) return std::unexpected(std::string(argument) + " needs a value");
    // The step forward consumes the value whatever it looks like: "--port --folder" fails as "not
    // a port: --folder". A repeated option keeps its last value.
    const auto value = arguments[++i];
    if (argument == "--port") {
      const auto port = doubleProgramPort(value);
      if (!port) return std::unexpected("not a port: " + std::string(value));
      options.port = *port;
    } else if (argument == "--health-token") {
      if (!doubleProgramToken(value)) return std::unexpected("not a health token: 16 to 128 letters, digits, - or _");
      options.healthToken = std::string(value);
    } else {
      if (value.empty()) return std::unexpected("--folder needs a value");
      // Resolved against the working directory of this moment, so a later change of directory does
      // not move the folder.
      options.folder = std::filesystem::absolute(std::filesystem::path(value));
    }
  }
  return options;
}

}  // namespace tallowmere::platform
