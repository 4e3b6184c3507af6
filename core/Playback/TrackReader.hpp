#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <vector>

namespace tallowmere {

// Reads one audio track file (a CAF of PCM samples) with FFmpeg as mono float samples at the
// file's own rate, from any frame on. Only the CAF demuxer, PCM decoders and plain files are
// allowed: a track may come from another device or a person's drop.
class TrackReader {
 public:
  enum class Failure { cannotOpen };

  [[nodiscard]] static std::expected<std::unique_ptr<TrackReader>, Failure> open(const std::filesystem::path& url);
  ~TrackReader();
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  int sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return frames_; }

  // The next `read` starts at this frame; false when the file cannot be positioned.
  bool seek(std::int64_t frame);
  // Appends up to `most` frames; answers how many (0 at the end of the file or on a read failure).
  std::int64_t read(std::vector<float>& output, std::int64_t most);

  struct Decoding;

 private:
  TrackReader() = default;
  bool decodeMore();

  std::unique_ptr<Decoding> decoding_;
  int sampleRate_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t skip_ = 0;       // frames still to drop after a seek that landed early
  std::int64_t nextFrame_ = 0;  // the frame the next decoded sample is
  std::vector<float> decoded_;  // decoded, not yet read
  std::size_t decodedOffset_ = 0;
  bool ended_ = false;
};

}  // namespace tallowmere
