#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/FileDescriptor.hpp"
#include "core/Capture/CAFWriter.hpp"

namespace tallowmere {

// Reads one audio track file (a CAF of linear PCM samples, as `CAFWriter::inspect` describes it)
// as mono float samples at the file's own rate, from any frame on. The samples are read straight
// from the file's bytes, one frame after another, so a seek lands on the very frame asked for and
// the track gives exactly the frames its header and size say. Plain files only: a track may come
// from another device or a person's drop.
class TrackReader {
 public:
  // `notATrack`: the file is no CAF of linear PCM samples (whatever its name or first bytes say);
  // `cannotOpen`: it cannot be opened as a plain file.
  enum class Failure { notATrack, cannotOpen };

  [[nodiscard]] static std::expected<std::unique_ptr<TrackReader>, Failure> open(const std::filesystem::path& url);
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  int sampleRate() const { return int(facts_.sampleRate); }
  std::int64_t frames() const { return facts_.frames; }

  // The next `read` starts at this frame (clamped to the track).
  void seek(std::int64_t frame);
  // Appends up to `most` frames; answers how many (0 at the end of the file or on a read failure).
  std::int64_t read(std::vector<float>& output, std::int64_t most);

 private:
  TrackReader(base::FileDescriptor file, const CAFWriter::Facts& facts);
  float sampleAt(const std::uint8_t* bytes) const;

  base::FileDescriptor file_;
  CAFWriter::Facts facts_;
  std::int64_t frameBytes_ = 0;
  std::int64_t nextFrame_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace tallowmere
