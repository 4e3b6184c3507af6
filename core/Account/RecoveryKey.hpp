#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/Bytes.hpp"
#include "core/Account/SecretText.hpp"

namespace tallowmere {

// The key with which a person can get back into their account when every device is lost: 20
// random bytes, shown as 32 symbols of a 32-letter alphabet without I, L, O and U, in eight
// groups of four. Every copy wipes its bytes when it goes.
class RecoveryKey {
 public:
  static constexpr std::size_t byteCount = 20;
  static constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

  // 20 bytes from the system's random source.
  static RecoveryKey make();
  // None unless exactly 20 bytes are given.
  static std::optional<RecoveryKey> fromBytes(base::ByteView bytes);
  // A key whose 20 bytes `fill` writes in place (a decryption, say), so that they never pass
  // through a buffer of their own; none, and nothing kept, when `fill` answers false.
  template <class Fill>
  static std::optional<RecoveryKey> filledBy(Fill&& fill) {
    RecoveryKey key;
    if (!fill(std::span<std::uint8_t>(key.bytes_))) return std::nullopt;
    return key;
  }
  // Reads what a person typed: any case, groups apart by spaces, hyphens, tabs or line feeds,
  // I and L read as one and O as zero. Anything else, or another count than 32 symbols, is none.
  static std::optional<RecoveryKey> parse(std::string_view typed);

  base::ByteView bytes() const { return bytes_; }
  // The text forms are the key too: each is a text that wipes itself.
  // The 32 symbols.
  SecretText characters() const;
  // Eight groups of four apart by single spaces: 39 characters.
  SecretText grouped() const;
  // The first four groups and the last four, each joined by single spaces.
  std::array<SecretText, 2> lines() const;
  // What is written when the person saves the key: the groups, a blank line, the sentence.
  SecretText fileText(std::string_view sentence) const;
  // True when the typed text reads as this very key.
  bool check(std::string_view typed) const;

  bool operator==(const RecoveryKey&) const = default;

  RecoveryKey(const RecoveryKey&) = default;
  RecoveryKey& operator=(const RecoveryKey&) = default;
  ~RecoveryKey();

 private:
  RecoveryKey() = default;
  std::array<std::uint8_t, byteCount> bytes_{};
};

}  // namespace tallowmere
