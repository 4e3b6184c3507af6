/*
 * Draws random bytes from OpenSSL, with one function filling the buffer for the other two.
 */
#include "base/Random.hpp"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {

void fillRandom(std::span<std::uint8_t> bytes) {
  // An empty span returns without asking the generator, so a zero count cannot abort.
  if (!bytes.empty() && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::fputs("fatal: the system random source failed\n", stderr);
    std::abort();
  }
}

Bytes randomBytes(std::size_t count) {
  Bytes out(count);
  fillRandom(out);
  return out;
}

std::uint64_t randomUInt64() {
  auto bytes = randomBytes(sizeof(std::uint64_t));
  std::uint64_t value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace base
