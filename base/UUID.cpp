#include "base/UUID.hpp"

#include <algorithm>

#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "base/Random.hpp"

namespace base {

namespace {
constexpr std::array<std::size_t, 4> dashPositions{8, 13, 18, 23};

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
  UUID id;
  std::copy_n(digest.begin(), 16, id.bytes.begin());
  return stamped(id, 5);
}

std::optional<UUID> UUID::fromText(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool dashHere = std::find(dashPositions.begin(), dashPositions.end(), i) != dashPositions.end();
    if (dashHere != (text[i] == '-')) return std::nullopt;
    if (!dashHere) digits += text[i];
  }
  auto bytes = hex::decode(digits);
  if (!bytes) return std::nullopt;
  UUID id;
  std::copy(bytes->begin(), bytes->end(), id.bytes.begin());
  return id;
}

std::string UUID::text() const {
  auto digits = hex::encode(bytes, hex::Case::upper);
  for (auto position : dashPositions) digits.insert(position, 1, '-');
  return digits;
}

}  // namespace base
