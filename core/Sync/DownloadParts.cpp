/*
 * Lets a cut-off download go on from the parts that are intact on disk. `kept` compares the
 * partial with its record, cuts both to the same number of whole parts and returns that number,
 * which the constructor then takes to append to the record or start it anew. After that, each part
 * is written to the partial first and then passed to `note`.
 */
#include "core/Sync/DownloadParts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/Digest.hpp"
#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"

namespace tallowmere {

namespace {

// A short read counts as a failure, so a partial that ends inside a part does not keep that part.
bool downloadPartsReadAt(int fd, std::uint8_t* into, std::size_t count, off_t at) {
  const auto got = base::readAllAt(fd, into, count, at);
  return got && *got == count;
}

std::optional<base::Bytes> downloadPartsDigest(base::ByteView bytes) {
  auto digest = base::digest::sha256(bytes);
  if (!digest || digest->size() != DownloadParts::digestCount) return std::nullopt;
  return std::move(*digest);
}

// Both files go: nothing of them can be trusted.
std::int64_t downloadPartsNone(const std::filesystem::path& partial) {
  (void)base::files::removeItem(partial);
  DownloadParts::remove(partial);
  return 0;
}

}  // namespace

// The suffix is added to the full name and replaces no extension: "a.bin" gives "a.bin.parts".
std::filesystem::path DownloadParts::of(const std::filesystem::path& partial) { return partial.string() + suffix; }

std::int64_t DownloadParts::kept(const std::filesystem::path& partial, base::ByteView header, std::int64_t partCount,
                                 const PlainCount& plainCount) {
  const auto record = base::files::readFile(of(partial));
  const auto headerDigest = downloadPartsDigest(header);
  // A record longer than the layout allows belongs to something else.
  if (!record || !headerDigest || record->size() < digestCount ||
      record->size() > digestCount * std::size_t(partCount + 1) || record->size() % digestCount != 0 ||
      !std::equal(headerDigest->begin(), headerDigest->end(), record->begin()))
    return downloadPartsNone(partial);
  const int fd = ::open(partial.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return downloadPartsNone(partial);
  // The first digest is the header's. A record of 128 bytes holds 4 digests and so notes 3 parts.
  const auto noted = std::int64_t(record->size() / digestCount) - 1;
  std::int64_t whole = 0;
  off_t offset = 0;
  base::Bytes plain;
  // Parts are checked in order and the first failure ends the loop, because a later part is of no
  // use after a gap.
  for (std::int64_t index = 1; index <= noted; ++index) {
    const auto count = plainCount(index);
    if (!count || *count < 0) break;
    plain.resize(std::size_t(*count));
    if (!downloadPartsReadAt(fd, plain.data(), plain.size(), offset)) break;
    const auto digest = downloadPartsDigest(plain);
    if (!digest ||
        !std::equal(digest->begin(), digest->end(), record->begin() + std::ptrdiff_t(digestCount * std::size_t(index))))
      break;
    whole = index;
    offset += off_t(*count);
  }
  // This also drops bytes that were appended to the partial but never noted.
  const bool cut = ::ftruncate(fd, offset) == 0;
  const bool closed = ::close(fd) == 0;
  if (whole == 0 || !cut || !closed) return downloadPartsNone(partial);
  // The header's digest stays in front: with 2 whole parts the record is cut to 96 bytes.
  if (::truncate(of(partial).c_str(), off_t(digestCount * std::size_t(whole + 1))) != 0)
    return downloadPartsNone(partial);
  return whole;
}

DownloadParts::DownloadParts(const std::filesystem::path& partial, base::ByteView header, std::int64_t kept) {
  const auto path = of(partial);
  if (kept > 0) {
    // Opened without `O_CREAT`: if the record is missing, `isOpen` is false and no record without
    // a header digest comes into being.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    return;
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  const auto digest = downloadPartsDigest(header);
  if (fd_ >= 0 && (!digest || !base::writeAll(fd_, digest->data(), digest->size()))) {
    ::close(fd_);
    // A record whose header digest could not be written counts as not open, and `note` then
    // returns false.
    fd_ = -1;
  }
}

DownloadParts::~DownloadParts() {
  if (fd_ >= 0) ::close(fd_);
}

bool DownloadParts::note(base::ByteView plain) {
  const auto digest = downloadPartsDigest(plain);
  return fd_ >= 0 && digest && base::writeAll(fd_, digest->data(), digest->size());
}

void DownloadParts::remove(const std::filesystem::path& partial) { (void)base::files::removeItem(of(partial)); }

}  // namespace tallowmere
