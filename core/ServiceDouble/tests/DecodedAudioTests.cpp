// The decoded length of an audio file held in memory, as the service counts a transcription part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ServiceRules/DecodedAudio.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"

namespace tallowmere {
namespace {

// Real audio files are made by encoding a generated tone to a temporary folder, reading the file
// back and removing the folder, so the tests measure bytes held in memory. One test compares the
// decoded length with the length that was encoded; the other cuts such a file apart and expects no
// length.
base::Bytes decodedAudioPart(double seconds, int rate) {
  char pattern[] = "/tmp/tallowmere-decoded-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const auto path = folder / "part.m4a";
  auto file = EncodedAudioFile::create(path, EncodedAudioFile::Kind::aacInMPEG4, rate, 32000);
  EXPECT_TRUE(file);
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
  EXPECT_TRUE(file && file->append(samples) && file->finish());
  std::ifstream in(path, std::ios::binary);
  base::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return bytes;
}

TEST(DecodedAudio, AnEncodedPartDecodesToTheLengthItWasMadeOf) {
  struct Case {
    double seconds;
    int rate;
  } cases[] = {{1.5, 16000}, {4, 16000}, {30, 16000}, {2, 48000}};
  for (const auto& c : cases) {
    const auto decoded = DecodedAudio::seconds(decodedAudioPart(c.seconds, c.rate));
    ASSERT_TRUE(decoded) << c.seconds;
    // Less than the codec's own frames around the audio: never more than it holds.
    EXPECT_LE(*decoded, c.seconds + 1e-9) << c.seconds << " s at " << c.rate;
    // The length may fall short by at most 2048 samples, which is 0.128 s at 16000 and about 0.043
    // s at 48000. A 1.5 s part at 16000 must therefore measure between 1.372 s and 1.5 s.
    EXPECT_GE(*decoded, c.seconds - 2048.0 / c.rate) << c.seconds << " s at " << c.rate;
  }
}

TEST(DecodedAudio, WhatHoldsNoAudioThatDecodesHasNoLength) {
  const auto part = decodedAudioPart(2, 16000);
  // As text the file can be searched for its box names. Each name follows a four-byte size, so a
  // box starts 4 bytes before its name. The header case relies on "moov" coming after "mdat" and
  // joins what surrounds the audio.
  const std::string text = base::textOf(part);
  struct Case {
    const char* name;
    base::Bytes bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", base::bytesOf(std::string(5000, 'x'))},
      {"the movie's header with no audio behind it",
       base::bytesOf(text.substr(0, text.find("mdat") - 4) + text.substr(text.find("moov", text.find("mdat")) - 4))},
      {"the audio with no header before it", base::bytesOf(text.substr(text.find("mdat") - 4))},
  };
  // Input that cannot be decoded, empty input included, gives no value at all and not a length of
  // 0.
  for (const auto& c : cases) EXPECT_EQ(DecodedAudio::seconds(c.bytes), std::nullopt) << c.name;
}

}  // namespace
}  // namespace tallowmere
