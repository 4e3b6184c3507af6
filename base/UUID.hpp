#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A 128-bit identifier. Its text is 36 characters, upper-case hexadecimal in groups 8-4-4-4-12.
struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  static UUID random();  // version 4
  // Version 5: SHA-1 of the namespace's bytes followed by the name's bytes.
  static UUID nameBased(const UUID& nameSpace, std::string_view name);
  // Accepts either case, refuses anything that is not exactly the 36-character form.
  static std::optional<UUID> fromText(std::string_view text);

  std::string text() const;
  int version() const { return bytes[6] >> 4; }

  auto operator<=>(const UUID&) const = default;
  bool operator==(const UUID&) const = default;
};

}  // namespace base
