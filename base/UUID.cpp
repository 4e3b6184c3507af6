#include "base/UUID.hpp"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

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
  // Each group of digits decoded by the table hex keeps: a store reads ten thousand identifiers
  // for one search, and a digit's range tested by branches cost more than the rest of the read.
  UUID id;
  std::span<std::uint8_t> bytes(id.bytes);
  constexpr std::array<std::pair<std::size_t, std::size_t>, 5> groups{{{0, 4}, {9, 2}, {14, 2}, {19, 2}, {24, 6}}};
  std::size_t filled = 0;
  for (const auto& [start, size] : groups) {
    if (!hex::decode(text.substr(start, 2 * size), bytes.subspan(filled, size))) return std::nullopt;
    filled += size;
  }
  return id;
}

std::string UUID::text() const {
  auto digits = hex::encode(bytes, hex::Case::upper);
  for (auto position : dashPositions) digits.insert(position, 1, '-');
  return digits;
}

}  // namespace base
