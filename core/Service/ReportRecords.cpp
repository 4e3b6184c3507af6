/*
 * Builds support ids and MD5 checksums in hex, over bytes in memory or a file streamed in pieces.
 * A missing digest ends the process in the first case and answers none in the second.
 */
#include "core/Service/ReportRecords.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/Digest.hpp"
#include "base/FileDescriptor.hpp"
#include "base/Hex.hpp"

namespace tallowmere {

// No padding: 42 gives "TM-42".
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

std::optional<ReportChecksum::FileSum> ReportChecksum::ofFile(const std::string& path) {
  base::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  base::digest::MD5Stream stream;
  std::vector<std::uint8_t> piece(1 << 20);
  FileSum sum;
  for (;;) {
    const ssize_t got = ::read(file.get(), piece.data(), piece.size());
    // A signal interrupted the read before any byte arrived, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    // Only the bytes just read count, as the buffer's tail may be stale: 1,500,000 bytes can come
    // as 1,048,576, then 451,424.
    stream.add(base::ByteView(piece.data(), static_cast<std::size_t>(got)));
    sum.bytes += got;
  }
  auto digest = stream.finish();
  if (!digest) return std::nullopt;
  sum.md5 = base::hex::encode(*digest);
  return sum;
}

}  // namespace tallowmere
