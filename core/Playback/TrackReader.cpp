#include "core/Playback/TrackReader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>

namespace tallowmere {

namespace {

// The unsigned integer of `bytes` bytes at `from`, in the track's byte order.
std::uint64_t unsignedAt(const std::uint8_t* from, int bytes, bool bigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int byte = bigEndian ? i : bytes - 1 - i;
    value = (value << 8) | from[byte];
  }
  return value;
}

// Reads `bytes` bytes at `offset`, retried over short reads; answers how many came (fewer at the
// end of the file or on a failure).
std::size_t readAt(int fd, std::uint8_t* into, std::size_t bytes, std::int64_t offset) {
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::pread(fd, into + got, bytes - got, off_t(offset + std::int64_t(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  return got;
}

}  // namespace

TrackReader::TrackReader(base::FileDescriptor file, const CAFWriter::Facts& facts)
    : file_(std::move(file)), facts_(facts), frameBytes_(facts.channels * facts.bitsPerChannel / 8) {}

std::expected<std::unique_ptr<TrackReader>, TrackReader::Failure> TrackReader::open(const std::filesystem::path& url) {
  // Without waiting and without following a link: a pipe or device under a track's name must not
  // hold the open, and only a plain file is read.
  base::FileDescriptor file(::open(url.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::unexpected(Failure::cannotOpen);
  // The file's own header says whether it is a track, where its samples lie, how they are laid out
  // and how many frames it holds, also for one left open by a crash.
  const auto facts = CAFWriter::inspect(url);
  if (!facts) return std::unexpected(Failure::notATrack);
  return std::unique_ptr<TrackReader>(new TrackReader(std::move(file), *facts));
}

void TrackReader::seek(std::int64_t frame) { nextFrame_ = std::clamp<std::int64_t>(frame, 0, facts_.frames); }

float TrackReader::sampleAt(const std::uint8_t* bytes) const {
  const int width = int(facts_.bitsPerChannel / 8);
  const std::uint64_t raw = unsignedAt(bytes, width, facts_.isBigEndian);
  if (facts_.isFloat) return width == 4 ? std::bit_cast<float>(std::uint32_t(raw)) : float(std::bit_cast<double>(raw));
  // Sign-extend the integer, then scale it to -1 ... 1.
  const int unused = 64 - 8 * width;
  const auto value = std::int64_t(raw << unused) >> unused;
  return float(double(value) / double(std::int64_t{1} << (8 * width - 1)));
}

std::int64_t TrackReader::read(std::vector<float>& output, std::int64_t most) {
  const std::int64_t wanted = std::clamp<std::int64_t>(most, 0, facts_.frames - nextFrame_);
  buffer_.resize(std::size_t(wanted * frameBytes_));
  const std::size_t got =
      readAt(file_.get(), buffer_.data(), buffer_.size(), facts_.dataOffset + nextFrame_ * frameBytes_);
  const std::int64_t frames = std::int64_t(got) / frameBytes_;
  const int sampleBytes = int(facts_.bitsPerChannel / 8);
  for (std::int64_t k = 0; k < frames; ++k) {
    const std::uint8_t* frame = buffer_.data() + k * frameBytes_;
    float sum = 0;
    for (std::int64_t c = 0; c < facts_.channels; ++c) sum += sampleAt(frame + c * sampleBytes);
    output.push_back(sum / float(facts_.channels));
  }
  nextFrame_ += frames;
  return frames;
}

}  // namespace tallowmere
