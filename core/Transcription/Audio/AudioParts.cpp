#include "core/Transcription/Audio/AudioParts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/FileDescriptor.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"
#include "core/Transcription/Audio/RateConverter.hpp"

namespace tallowmere::AudioParts {

namespace {

// Frames past about 2^62 would overflow the byte offsets; no track comes near that.
constexpr double largestFrameNumber = 4.0e18;

std::int64_t roundedFrames(double value) {
  if (!std::isfinite(value)) return value > 0 ? static_cast<std::int64_t>(largestFrameNumber) : 0;
  return static_cast<std::int64_t>(std::round(std::clamp(value, -largestFrameNumber, largestFrameNumber)));
}

// The temporary name a file is written under before it is renamed into place: hidden, and never
// the name of a part or a clip (".system-part-3.writing.m4a"). It keeps the extension, so that
// the muxer knows the file for what it is.
std::filesystem::path writingName(const std::filesystem::path& destination) {
  return destination.parent_path() /
         ("." + destination.stem().string() + ".writing" + destination.extension().string());
}

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

struct Written {
  bool heard = false;
};

// Reads frames [first, first + count) of the track, converts them to `rate` and encodes them into
// `destination` through its temporary name. On any failure nothing stays behind.
std::expected<Written, Failure> encode(const TrackFile& track, std::int64_t first, std::int64_t count,
                                       const std::filesystem::path& destination, EncodedAudioFile::Kind kind, int rate,
                                       std::int64_t bitRate) {
  auto converter = RateConverter::make(static_cast<int>(track.sampleRate), rate);
  if (!converter) return std::unexpected(Failure::conversionFailed);

  std::error_code ignored;
  std::filesystem::create_directories(destination.parent_path(), ignored);
  const auto temporary = writingName(destination);
  removeQuietly(temporary);
  auto file = EncodedAudioFile::create(temporary, kind, rate, bitRate);
  if (!file) {
    removeQuietly(temporary);
    return std::unexpected(Failure::writeFailed);
  }

  Written written;
  std::optional<Failure> failure;
  // Sound is judged on what reaches the encoder: a few frames may convert to no sample at all,
  // and a file of no sample is no audio any endpoint takes.
  auto heard = [&](std::span<const float> converted) {
    if (!written.heard) written.heard = std::ranges::any_of(converted, [](float s) { return s != 0; });
  };
  auto each = [&](std::span<const float> samples) {
    if (failure) return;
    auto converted = converter->convert(samples);
    heard(converted);
    if (converter->failed())
      failure = Failure::conversionFailed;
    else if (!file->append(converted))
      failure = Failure::writeFailed;
  };
  auto wasRead = read(track, first, count, each);
  if (!failure && wasRead) {
    auto rest = converter->drain();
    heard(rest);
    if (converter->failed())
      failure = Failure::conversionFailed;
    else if (!file->append(rest) || !file->finish())
      failure = Failure::writeFailed;
  }
  file.reset();
  if (!wasRead) failure = wasRead.error();
  if (failure) {
    removeQuietly(temporary);
    return std::unexpected(*failure);
  }
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    removeQuietly(temporary);
    return std::unexpected(Failure::writeFailed);
  }
  return written;
}

}  // namespace

std::optional<TrackFile> inspect(const std::filesystem::path& url) {
  auto facts = CAFWriter::inspect(url);
  if (!facts) return std::nullopt;
  return TrackFile{url, facts->sampleRate, facts->frames};
}

std::vector<PlannedPart> plan(const TrackFile& track, double partSeconds) {
  std::vector<PlannedPart> parts;
  if (track.frames <= 0) return parts;
  const std::int64_t step = std::max<std::int64_t>(roundedFrames(partSeconds * track.sampleRate), 1);
  for (std::int64_t start = 0, index = 0; start < track.frames; ++index) {
    const std::int64_t frames = std::min(step, track.frames - start);
    parts.push_back(PlannedPart{index, start, frames});
    start += frames;
  }
  // A rest of a few frames (an import a hair past whole parts) encodes to little or no audio, and
  // the endpoint refuses a part that short: it goes with the part before it.
  const std::int64_t shortestRest = roundedFrames(shortestRestSeconds * track.sampleRate);
  if (parts.size() > 1 && parts.back().frames < step && parts.back().frames < shortestRest) {
    const std::int64_t rest = parts.back().frames;
    parts.pop_back();
    parts.back().frames += rest;
  }
  return parts;
}

std::vector<TranscriptionResult::Part> resultParts(const TrackFile& track, double partSeconds) {
  std::vector<TranscriptionResult::Part> parts;
  for (const auto& planned : plan(track, partSeconds)) {
    TranscriptionResult::Part part;
    part.index = planned.index;
    part.startAt = marlowgate::Seconds(static_cast<double>(planned.startFrame) / track.sampleRate);
    part.length = marlowgate::Seconds(static_cast<double>(planned.frames) / track.sampleRate);
    parts.push_back(std::move(part));
  }
  return parts;
}

std::expected<bool, Failure> convert(const TrackFile& track, const PlannedPart& part,
                                     const std::filesystem::path& destination) {
  // An older file of this name is never left to be sent in place of this part.
  removeQuietly(destination);
  auto written = encode(track, part.startFrame, part.frames, destination, EncodedAudioFile::Kind::aacInMPEG4,
                        uploadSampleRate, uploadBitRate);
  if (!written) return std::unexpected(written.error());
  if (!written->heard) {
    removeQuietly(destination);
    return false;
  }
  return true;
}

std::expected<void, Failure> cutClip(const TrackFile& track, double fromSeconds, double toSeconds,
                                     const std::filesystem::path& destination) {
  const std::int64_t first = std::max<std::int64_t>(roundedFrames(fromSeconds * track.sampleRate), 0);
  const std::int64_t end = std::min(roundedFrames(toSeconds * track.sampleRate), track.frames);
  if (first >= end) return std::unexpected(Failure::conversionFailed);
  removeQuietly(destination);
  auto written = encode(track, first, end - first, destination, EncodedAudioFile::Kind::pcm16InWAV, clipSampleRate, 0);
  if (!written) return std::unexpected(written.error());
  return {};
}

std::expected<void, Failure> read(const TrackFile& track, std::int64_t firstFrame, std::int64_t count,
                                  const std::function<void(std::span<const float>)>& each) {
  base::FileDescriptor file(::open(track.url.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) return std::unexpected(Failure::trackUnreadable);
  if (firstFrame < 0 || firstFrame > (std::numeric_limits<std::int64_t>::max() - CAFWriter::headerSize) / 2)
    return std::unexpected(Failure::readFailed);
  const std::int64_t chunkFrames = std::max<std::int64_t>(static_cast<std::int64_t>(track.sampleRate), 1);
  std::vector<std::int16_t> raw(static_cast<std::size_t>(std::min(chunkFrames, std::max<std::int64_t>(count, 1))));
  std::vector<float> samples(raw.size());
  off_t offset = static_cast<off_t>(CAFWriter::headerSize + 2 * firstFrame);
  std::int64_t remaining = count;
  while (remaining > 0) {
    const auto asked = static_cast<std::size_t>(std::min<std::int64_t>(remaining, chunkFrames));
    const ssize_t got = ::pread(file.get(), raw.data(), asked * 2, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Failure::readFailed);
    }
    const auto frames = static_cast<std::size_t>(got) / 2;  // a trailing odd byte is not a sample
    if (frames == 0) break;
    // Tracks are little-endian, as is every machine this program builds for.
    for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(raw[i]) / 32768.0f;
    each(std::span<const float>(samples.data(), frames));
    if (frames < asked) break;
    offset += static_cast<off_t>(got);
    remaining -= static_cast<std::int64_t>(frames);
  }
  return {};
}

}  // namespace tallowmere::AudioParts
