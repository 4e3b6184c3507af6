#include "base/Random.hpp"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {

Bytes randomBytes(std::size_t count) {
  Bytes out(count);
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
    std::fputs("fatal: the system random source failed\n", stderr);
    std::abort();
  }
  return out;
}

std::uint64_t randomUInt64() {
  auto bytes = randomBytes(sizeof(std::uint64_t));
  std::uint64_t value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace base
