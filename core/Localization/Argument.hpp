#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tallowmere::L10n {

// One named value that fills a placeholder of a catalogue entry. A value is never read as part of
// the entry's pattern: braces, apostrophes and percent signs in it are shown as they are.
struct Argument {
  std::string name;
  std::variant<std::int64_t, std::string> value;

  static Argument count(std::string name, std::int64_t value) { return {std::move(name), value}; }
  // The words are copied, so a view of any text will do.
  static Argument text(std::string name, std::string_view value) { return {std::move(name), std::string(value)}; }
  bool operator==(const Argument&) const = default;
};

}  // namespace tallowmere::L10n
