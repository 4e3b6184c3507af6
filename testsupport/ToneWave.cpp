/*
 * Writes a 44-byte header, then computes each sample straight into the stream; zero seconds leaves
 * the header alone.
 */
#include "testsupport/ToneWave.hpp"

#include <cmath>
#include <fstream>
#include <numbers>

namespace tallowmere::testsupport {

void writeToneWave(const std::filesystem::path& file, std::uint32_t seconds) {
  constexpr std::uint32_t rate = 16000;
  const std::uint32_t count = seconds * rate;
  std::ofstream out(file, std::ios::binary);
  // Little-endian, as the format has every number.
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  out << "RIFF";
  // This size leaves out the file's first 8 bytes: one second gives 36 + 32000 = 32036.
  put(36 + count * 2, 4);
  out << "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  out << "data";
  put(count * 2, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const double sample = 6000 * std::sin(2 * std::numbers::pi * 440 * i / rate);
    // Goes through int16_t first because converting a negative double directly to unsigned is
    // undefined.
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)), 2);
  }
}

}  // namespace tallowmere::testsupport
