#include "base/UUID.hpp"

#include <cstdio>
#include <cstdlib>

#include <algorithm>

#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "base/Random.hpp"

namespace base {

namespace {
constexpr std::array<std::size_t, 4> dashPositions{8, 13, 18, 23};
// Where the two digits of each byte start in the text: every position that holds no dash.
constexpr std::array<std::size_t, 16> byteDigitPositions{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

UUID stamped(UUID id, int version) {
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | version << 4);
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}
}  // namespace

UUID UUID::random() {
  UUID id;
  auto bytes = randomBytes(16);
  std::copy(bytes.begin(), bytes.end(), id.bytes.begin());
  return stamped(id, 4);
}

UUID UUID::nameBased(const UUID& nameSpace, std::string_view name) {
  Bytes input(nameSpace.bytes.begin(), nameSpace.bytes.end());
  input.insert(input.end(), name.begin(), name.end());
  auto digest = digest::sha1(input);
  if (!digest) {
    // A name-based identifier without its digest does not exist, and one made up would collide:
    // a library that cannot hash is a broken installation.
    std::fprintf(stderr, "UUID: SHA-1 is not available (OpenSSL error %lu)\n", digest.error().code);
    std::abort();
  }
  UUID id;
  std::copy_n(digest->begin(), 16, id.bytes.begin());
  return stamped(id, 5);
}

// Reads in place: stores parse identifiers by the thousand, so this never allocates.
std::optional<UUID> UUID::fromText(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  for (auto position : dashPositions)
    if (text[position] != '-') return std::nullopt;
  UUID id;
  for (std::size_t i = 0; i < id.bytes.size(); ++i) {
    int high = hex::digitValue(text[byteDigitPositions[i]]);
    int low = hex::digitValue(text[byteDigitPositions[i] + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id.bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return id;
}

std::string UUID::text() const {
  auto digits = hex::encode(bytes, hex::Case::upper);
  for (auto position : dashPositions) digits.insert(position, 1, '-');
  return digits;
}

}  // namespace base
