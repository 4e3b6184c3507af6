#include "core/Capture/CAFWriter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/FileDescriptor.hpp"

namespace tallowmere {

namespace files = base::files;

namespace {

constexpr std::int64_t dataSizeOffset = 56;
constexpr std::size_t paddingPiece = 1024 * 1024;
// Our own errno for "not a readable track": no system call reports it, so it cannot be mistaken.
constexpr int corruptFileCode = EBADMSG;

std::unexpected<files::FileError> failure(const char* operation, const files::Path& path, int code = errno) {
  return std::unexpected(files::FileError{code, operation, path.string()});
}

void putBigEndian(std::uint8_t* to, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    to[i] = static_cast<std::uint8_t>(value & 0xff);
    value >>= 8;
  }
}

std::uint64_t readBigEndian(const std::uint8_t* from, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | from[i];
  return value;
}

std::array<std::uint8_t, CAFWriter::headerSize> header(double sampleRate) {
  std::array<std::uint8_t, CAFWriter::headerSize> h{};
  std::memcpy(&h[0], "caff", 4);
  putBigEndian(&h[4], 1, 2);  // file version
  putBigEndian(&h[6], 0, 2);  // file flags
  std::memcpy(&h[8], "desc", 4);
  putBigEndian(&h[12], 32, 8);
  putBigEndian(&h[20], std::bit_cast<std::uint64_t>(sampleRate), 8);
  std::memcpy(&h[28], "lpcm", 4);
  putBigEndian(&h[32], 2, 4);   // little-endian integer samples
  putBigEndian(&h[36], 2, 4);   // bytes per packet
  putBigEndian(&h[40], 1, 4);   // frames per packet
  putBigEndian(&h[44], 1, 4);   // channels
  putBigEndian(&h[48], 16, 4);  // bits per channel
  std::memcpy(&h[52], "data", 4);
  putBigEndian(&h[56], static_cast<std::uint64_t>(std::int64_t{-1}), 8);
  putBigEndian(&h[64], 0, 4);  // edit count
  return h;
}

// The data size for a frame count; a count whose size overflows is a programming error.
std::int64_t dataSize(std::int64_t frames) {
  if (frames < 0 || frames > (std::numeric_limits<std::int64_t>::max() - 4) / 2) {
    std::fprintf(stderr, "CAFWriter: frame count %lld has no data size\n", static_cast<long long>(frames));
    std::abort();
  }
  return frames * 2 + 4;
}

bool writeSize(int fd, std::int64_t frames) {
  std::uint8_t bytes[8];
  putBigEndian(bytes, static_cast<std::uint64_t>(dataSize(frames)), 8);
  return ::pwrite(fd, bytes, sizeof bytes, dataSizeOffset) == static_cast<ssize_t>(sizeof bytes);
}

}  // namespace

CAFWriter::FreeSpace CAFWriter::systemFreeSpace() {
  return [](const files::Path& path) -> std::optional<std::int64_t> {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  };
}

CAFWriter::CAFWriter(files::Path url, double sampleRate, base::FileDescriptor fd)
    : url_(std::move(url)), sampleRate_(sampleRate), fd_(std::move(fd)) {}

CAFWriter::~CAFWriter() = default;

files::FileResult<std::unique_ptr<CAFWriter>> CAFWriter::create(const files::Path& url, double sampleRate) {
  // Replace whatever has the name, a symbolic link included, rather than write through it.
  if (::unlink(url.c_str()) != 0 && errno != ENOENT) return failure("replace", url);
  base::FileDescriptor fd(::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.isOpen()) return failure("create", url);
  auto h = header(sampleRate);
  if (auto written = base::writeAll(fd.get(), h.data(), h.size()); !written)
    return failure("write header of", url, written.error().number);
  return std::unique_ptr<CAFWriter>(new CAFWriter(url, sampleRate, std::move(fd)));
}

files::FileResult<void> CAFWriter::writeAtEnd(const std::uint8_t* data, std::size_t size) {
  if (!fd_.isOpen()) return failure("append to", url_, EBADF);
  auto written = base::writeAll(fd_.get(), data, size);
  if (written) return {};
  int code = written.error().number;
  // Take back a partial write so that the file stays whole frames and later appends line up.
  off_t end = static_cast<off_t>(headerSize + framesWritten_ * 2);
  if (::ftruncate(fd_.get(), end) == 0) ::lseek(fd_.get(), end, SEEK_SET);
  return failure("append to", url_, code);
}

namespace {

std::vector<std::uint8_t> cafSampleBytes(std::span<const std::int16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    auto value = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(value & 0xff);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  return bytes;
}

}  // namespace

files::FileResult<void> CAFWriter::append(std::span<const std::int16_t> samples) {
  if (samples.empty()) return {};
  // Every chunk of a recording comes through here: on a little-endian machine the samples already
  // are the file's bytes, and are written as they lie.
  if constexpr (std::endian::native == std::endian::little) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    if (auto written = writeAtEnd(bytes, samples.size_bytes()); !written) return written;
  } else {
    const auto bytes = cafSampleBytes(samples);
    if (auto written = writeAtEnd(bytes.data(), bytes.size()); !written) return written;
  }
  framesWritten_ += static_cast<std::int64_t>(samples.size());
  return {};
}

files::FileResult<void> CAFWriter::overwrite(std::int64_t frame, std::span<const std::int16_t> samples) {
  if (samples.empty()) return {};
  if (!fd_.isOpen()) return failure("write into", url_, EBADF);
  if (frame < 0 || frame + static_cast<std::int64_t>(samples.size()) > framesWritten_)
    return failure("write into", url_, EINVAL);
  const auto bytes = cafSampleBytes(samples);
  const auto written = base::writeAllAt(fd_.get(), bytes.data(), bytes.size(), headerSize + frame * 2);
  if (!written) return failure("write into", url_, written.error().number);
  return {};
}

files::FileResult<void> CAFWriter::appendSilence(std::int64_t frames) {
  static const std::vector<std::uint8_t> block(static_cast<std::size_t>(silenceBlockFrames) * 2, 0);
  while (frames > 0) {
    std::int64_t piece = std::min(frames, silenceBlockFrames);
    if (auto written = writeAtEnd(block.data(), static_cast<std::size_t>(piece) * 2); !written) return written;
    framesWritten_ += piece;
    frames -= piece;
  }
  return {};
}

files::FileResult<void> CAFWriter::finish() {
  if (!fd_.isOpen()) return failure("finish", url_, EBADF);
  if (!writeSize(fd_.get(), framesWritten_)) return failure("write size of", url_);
  // The size is written; a close that fails leaves nothing this writer could still repair.
  (void)fd_.close();
  return {};
}

namespace {

constexpr std::uint32_t floatFlag = 1;         // the samples are floating point
constexpr std::uint32_t littleEndianFlag = 2;  // integer samples are little-endian
constexpr std::int64_t descSize = 32;
constexpr std::int64_t editCountSize = 4;
constexpr std::uint64_t fileVersion = 1;
// More than a second of frames at the highest rate in one packet is no track's layout.
constexpr std::uint64_t maxFramesPerPacket = 1 << 20;
// A file of countless empty chunks must not hold a scan up.
constexpr int mostChunksBeforeData = 64;

// The description of a track's samples, from its "desc" chunk's 32 bytes; nothing for a format
// the program cannot read as it lies.
std::optional<CAFWriter::Facts> describedFormat(const std::uint8_t* desc) {
  CAFWriter::Facts facts;
  facts.sampleRate = std::bit_cast<double>(readBigEndian(desc, 8));
  const std::uint64_t flags = readBigEndian(desc + 12, 4);
  const auto bytesPerPacket = static_cast<std::int64_t>(readBigEndian(desc + 16, 4));
  const auto framesPerPacket = readBigEndian(desc + 20, 4);
  facts.channels = static_cast<std::int64_t>(readBigEndian(desc + 24, 4));
  facts.bitsPerChannel = static_cast<std::int64_t>(readBigEndian(desc + 28, 4));
  facts.isFloat = (flags & floatFlag) != 0;
  facts.isBigEndian = (flags & littleEndianFlag) == 0 && facts.bitsPerChannel > 8;
  // Also refuses zero, negative and not-a-number rates.
  if (!(facts.sampleRate >= CAFWriter::lowestSampleRate && facts.sampleRate <= CAFWriter::highestSampleRate))
    return std::nullopt;
  if (std::memcmp(desc + 8, "lpcm", 4) != 0 || framesPerPacket < 1 || framesPerPacket > maxFramesPerPacket)
    return std::nullopt;
  if (facts.channels < 1 || facts.channels > 64 || facts.bitsPerChannel % 8 != 0) return std::nullopt;
  const bool wholeSamples = facts.isFloat ? facts.bitsPerChannel == 32 || facts.bitsPerChannel == 64
                                          : facts.bitsPerChannel >= 8 && facts.bitsPerChannel <= 32;
  // Samples lie frame after frame however many frames a packet groups.
  const auto frameBytes = facts.channels * facts.bitsPerChannel / 8;
  if (!wholeSamples || bytesPerPacket != std::int64_t(framesPerPacket) * frameBytes) return std::nullopt;
  return facts;
}

}  // namespace

std::optional<CAFWriter::Facts> CAFWriter::inspect(const files::Path& url) {
  // Without waiting: a pipe or device under a track's name would otherwise hold the open (and the
  // scan) until someone writes into it. The check below then turns it away.
  base::FileDescriptor fd(::open(url.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const std::int64_t size = info.st_size;
  std::uint8_t h[8 + 12 + descSize];
  if (const auto got = base::readAll(fd.get(), h, sizeof h); !got || *got < sizeof h) return std::nullopt;
  // The description comes first, as every CAF has it.
  if (std::memcmp(h, "caff", 4) != 0 || readBigEndian(h + 4, 2) != fileVersion || std::memcmp(h + 8, "desc", 4) != 0)
    return std::nullopt;
  if (static_cast<std::int64_t>(readBigEndian(h + 12, 8)) != descSize) return std::nullopt;
  auto facts = describedFormat(h + 20);
  if (!facts) return std::nullopt;
  const std::int64_t frameBytes = facts->channels * facts->bitsPerChannel / 8;
  // Then chunks up to the samples' one.
  std::int64_t at = 8 + 12 + descSize;
  for (int chunks = 0; chunks < mostChunksBeforeData; ++chunks) {
    std::uint8_t chunk[12];
    if (::pread(fd.get(), chunk, sizeof chunk, static_cast<off_t>(at)) != static_cast<ssize_t>(sizeof chunk))
      return std::nullopt;
    const auto length = static_cast<std::int64_t>(readBigEndian(chunk + 4, 8));
    const std::int64_t body = at + 12;
    if (std::memcmp(chunk, "data", 4) == 0) {
      facts->dataOffset = body + editCountSize;
      if (facts->dataOffset > size) return std::nullopt;
      std::int64_t bytes = size - facts->dataOffset;
      // A data size of -1 runs to the end of the file (a track still written, or left by a crash);
      // the program's own tracks count what the file holds whatever the size says.
      if (length != -1 && !facts->isProgramsOwn()) {
        if (length < editCountSize) return std::nullopt;
        bytes = std::min(bytes, length - editCountSize);
      }
      facts->frames = bytes / frameBytes;
      return facts;
    }
    // Only the samples' chunk may run to the end of the file.
    if (length < 0 || length > size - body) return std::nullopt;
    at = body + length;
  }
  return std::nullopt;
}

files::FileResult<void> CAFWriter::repair(const files::Path& url, std::int64_t frames, const FreeSpace& freeSpace) {
  auto facts = inspect(url);
  if (!facts || !facts->isProgramsOwn()) return failure("repair", url, corruptFileCode);
  if (frames < 0 || frames > (std::numeric_limits<std::int64_t>::max() - headerSize) / 2)
    return failure("repair", url, EFBIG);
  base::FileDescriptor fd(::open(url.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return failure("open", url);

  if (frames > facts->frames) {
    std::int64_t growth = (frames - facts->frames) * 2;
    auto free = freeSpace ? freeSpace(url.parent_path()) : std::nullopt;
    // Unknown free space counts as none: a crafted header must not fill the disk.
    if (!free || *free - growth < repairReserveBytes) return failure("grow", url, ENOSPC);
    off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0) return failure("seek in", url);
    static const std::vector<std::uint8_t> zeros(paddingPiece, 0);
    while (growth > 0) {
      auto piece = static_cast<std::size_t>(std::min<std::int64_t>(growth, paddingPiece));
      if (auto written = base::writeAll(fd.get(), zeros.data(), piece); !written) {
        // Take the padding back: a later recovery must measure the audio that was received.
        int code = written.error().number;
        (void)::ftruncate(fd.get(), end);
        return failure("grow", url, code);
      }
      growth -= static_cast<std::int64_t>(piece);
    }
  } else if (::ftruncate(fd.get(), static_cast<off_t>(headerSize + frames * 2)) != 0) {
    return failure("shorten", url);
  }
  if (!writeSize(fd.get(), frames)) return failure("write size of", url);
  return {};
}

}  // namespace tallowmere
