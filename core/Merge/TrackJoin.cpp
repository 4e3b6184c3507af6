// Joining one audio track of merged records, sample for sample.
#include "core/Merge/TrackJoin.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include "base/FileDescriptor.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Media/AudioImporter.hpp"

namespace tallowmere::RecordMerge {
namespace {

constexpr std::size_t chunkBytes = 1 << 20;

// Appends up to `frames` frames of the samples after the header. Whole samples only: a read that
// ends inside a sample keeps its odd byte for the next read, so nothing ever shifts by a byte.
// The frames appended, or nothing on a read or write failure.
std::optional<std::int64_t> copySamples(const std::filesystem::path& track, std::int64_t frames, CAFWriter& writer) {
  base::FileDescriptor fd(::open(track.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.isOpen()) return std::nullopt;
  std::vector<std::uint8_t> bytes(chunkBytes);
  std::vector<std::int16_t> samples;
  std::int64_t budget = frames * 2;
  off_t at = CAFWriter::headerSize;
  std::size_t carried = 0;  // 0 or 1 byte of a sample cut by the last read
  std::int64_t appended = 0;
  while (budget > 0) {
    std::size_t want = std::min<std::int64_t>(budget, std::int64_t(chunkBytes - carried));
    ssize_t got = ::pread(fd.get(), bytes.data() + carried, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    at += got;
    budget -= got;
    std::size_t held = carried + std::size_t(got);
    std::size_t whole = held / 2;
    samples.resize(whole);
    for (std::size_t i = 0; i < whole; ++i) {
      samples[i] = std::int16_t(std::uint16_t(bytes[2 * i]) | std::uint16_t(bytes[2 * i + 1]) << 8);
    }
    if (!writer.append(samples)) return std::nullopt;
    appended += std::int64_t(whole);
    carried = held % 2;
    if (carried) bytes[0] = bytes[held - 1];
  }
  return appended;
}

std::optional<std::int64_t> resampled(const std::filesystem::path& track, std::int64_t rate, std::int64_t frames,
                                      CAFWriter& writer) {
  auto temporary = writer.url().parent_path() / (".resample-" + base::UUID::random().text() + ".caf");
  std::optional<std::int64_t> appended;
  if (AudioImporter::decode(track, temporary, double(rate))) {
    if (auto facts = CAFWriter::inspect(temporary))
      appended = copySamples(temporary, std::min(facts->frames, frames), writer);
  }
  (void)base::files::removeItem(temporary);
  return appended;
}

}  // namespace

std::int64_t framesOf(double seconds, std::int64_t rate) { return std::llround(seconds * double(rate)); }

std::expected<void, MergeFailure> joinTrack(RecordingDetails::Source audio, const std::vector<Source>& sources,
                                            std::int64_t rate, const std::filesystem::path& destination) {
  auto created = CAFWriter::create(destination, double(rate));
  if (!created) return std::unexpected(MergeFailure::files);
  CAFWriter& writer = **created;
  auto failed = [&] {
    (void)writer.finish();
    return std::unexpected(MergeFailure::audio);
  };
  for (const auto& source : sources) {
    std::int64_t share = framesOf(source.details.length.value, rate);
    std::int64_t appended = 0;
    const auto& tracks = source.details.tracks;
    if (std::ranges::any_of(tracks, [&](const auto& t) { return t.source == audio; })) {
      auto file = source.folder / trackFileName(audio);
      auto facts = CAFWriter::inspect(file);
      if (!facts) return failed();
      // Only the program's own format is copied byte for byte; another computer's track in 8-bit,
      // float or stereo is decoded into it, even at the same rate.
      const bool copiesAsItIs = facts->sampleRate == double(rate) && facts->isProgramsOwn();
      auto copied = copiesAsItIs ? copySamples(file, std::min(facts->frames, share), writer)
                                 : resampled(file, rate, share, writer);
      if (!copied) return failed();
      appended = *copied;
    }
    if (appended < share && !writer.appendSilence(share - appended)) return failed();
  }
  if (!writer.finish()) return std::unexpected(MergeFailure::audio);
  return {};
}

}  // namespace tallowmere::RecordMerge
