#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace tallowmere {

// One mono audio file being encoded with FFmpeg: AAC in an MPEG-4 audio file for upload parts,
// 16-bit PCM in a WAV file for reference clips. Samples go in as floats at the file's rate.
class EncodedAudioFile {
 public:
  enum class Kind {
    aacInMPEG4,  // the "ipod" muxer (.m4a), FFmpeg's own AAC encoder
    pcm16InWAV,  // the "wav" muxer, 16-bit little-endian PCM
  };

  // Nothing when the encoder, the muxer or the file cannot be made.
  static std::unique_ptr<EncodedAudioFile> create(const std::filesystem::path& path, Kind kind, int sampleRate,
                                                  std::int64_t bitRate);
  ~EncodedAudioFile();
  EncodedAudioFile(const EncodedAudioFile&) = delete;
  EncodedAudioFile& operator=(const EncodedAudioFile&) = delete;

  bool append(std::span<const float> samples);
  // Encodes what is held, writes the trailer and closes the file.
  bool finish();

 private:
  struct State;
  explicit EncodedAudioFile(std::unique_ptr<State> state);
  bool encodeHeld(bool all);
  bool send(const float* samples, int count);
  bool drainPackets();

  std::unique_ptr<State> state_;
};

}  // namespace tallowmere
