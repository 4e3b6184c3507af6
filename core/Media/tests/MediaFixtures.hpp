#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::mediatest {

// One audio stream of a test-made file: a sine of `hertz` at `amplitude`, on every channel.
struct Tone {
  double hertz = 440;
  double amplitude = 0.5;
  double seconds = 2.5;
};

// How a test-made media file is written with FFmpeg.
struct MediaFile {
  std::string muxer;    // "ipod", "adts", "mp3", "wav", "aiff", "caf", "mp4", "mov"
  std::string encoder;  // "aac", "libmp3lame", "pcm_s16le", "pcm_s16be"
  int sampleRate = 44'100;
  int channels = 2;
  std::vector<Tone> streams{Tone{}};
  std::string creationTime;  // the container's "creation_time", when not empty
};

inline MediaFile media(std::string muxer, std::string encoder, int sampleRate = 44'100, int channels = 2,
                       std::vector<Tone> streams = {Tone{}}) {
  MediaFile file;
  file.muxer = std::move(muxer);
  file.encoder = std::move(encoder);
  file.sampleRate = sampleRate;
  file.channels = channels;
  file.streams = std::move(streams);
  return file;
}

// Writes the file; false when FFmpeg could not.
bool write(const std::filesystem::path& path, const MediaFile& file);

// The samples of a mono 16-bit track file, as floats from -1 to 1.
std::vector<float> trackSamples(const std::filesystem::path& track);
double rms(const std::vector<float>& samples);

}  // namespace tallowmere::mediatest
