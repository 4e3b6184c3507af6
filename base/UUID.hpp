#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

  // The bytes' own order, compared as two big-endian words: ids are looked up in sets and sorted
  // by the thousand, and a compare that calls no function is several times faster.
  std::strong_ordering operator<=>(const UUID& other) const {
    const auto [high, low] = words();
    const auto [otherHigh, otherLow] = other.words();
    if (high != otherHigh) return high <=> otherHigh;
    return low <=> otherLow;
  }
  bool operator==(const UUID& other) const { return words() == other.words(); }

 private:
  std::pair<std::uint64_t, std::uint64_t> words() const {
    std::uint64_t high = 0, low = 0;
    std::memcpy(&high, bytes.data(), sizeof high);
    std::memcpy(&low, bytes.data() + sizeof high, sizeof low);
    if constexpr (std::endian::native == std::endian::little) return {std::byteswap(high), std::byteswap(low)};
    return {high, low};
  }
};

}  // namespace base
