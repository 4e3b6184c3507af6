#include "service/Store/PostgresArrays.hpp"

#include <cstdint>

namespace tallowmere::service {

namespace {

// The server's numbers for the element types (pg_type.oid), fixed since its first releases.
constexpr std::uint32_t byteaType = 17;
constexpr std::uint32_t textType = 25;

void postgresArrayPut(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// An element past 2 GiB makes the array a value past what one parameter carries, which the
// connection refuses before it is sent.
// Dimensions, a null flag and the element type, then each dimension's length and lower bound (1),
// then each element's length and bytes; all numbers big-endian. An empty array has no dimension.
std::string postgresArray(std::span<const std::string_view> elements, std::uint32_t type) {
  std::size_t bytes = 20;
  for (const auto& element : elements) bytes += 4 + element.size();
  std::string out;
  out.reserve(bytes);
  postgresArrayPut(out, elements.empty() ? 0 : 1);
  postgresArrayPut(out, 0);
  postgresArrayPut(out, type);
  if (elements.empty()) return out;
  postgresArrayPut(out, static_cast<std::uint32_t>(elements.size()));
  postgresArrayPut(out, 1);
  for (const auto& element : elements) {
    postgresArrayPut(out, static_cast<std::uint32_t>(element.size()));
    out.append(element);
  }
  return out;
}

}  // namespace

std::string postgresByteaArray(std::span<const std::string_view> elements) {
  return postgresArray(elements, byteaType);
}

std::string postgresTextArray(std::span<const std::string_view> elements) { return postgresArray(elements, textType); }

}  // namespace tallowmere::service
