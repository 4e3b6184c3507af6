#include "core/Service/ReportRecords.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/Digest.hpp"
#include "base/Hex.hpp"

namespace tallowmere {

std::string SupportID::text(std::int64_t number) { return std::string(prefix) + std::to_string(number); }

std::string ReportChecksum::md5(base::ByteView bytes) {
  auto digest = base::digest::md5(bytes);
  if (!digest) {
    // MD5 is part of every OpenSSL build this program runs on; without it no checksum the
    // service could compare exists.
    std::fprintf(stderr, "tallowmere: the MD5 digest is not available (OpenSSL error %lu)\n", digest.error().code);
    std::abort();
  }
  return base::hex::encode(*digest);
}

}  // namespace tallowmere
