#pragma once

#include <cstdint>
#include <filesystem>

namespace tallowmere::testsupport {

// A 440 Hz tone of `seconds` as a 16 kHz mono 16-bit WAV file: a person's recording to import.
void writeToneWave(const std::filesystem::path& file, std::uint32_t seconds);

}  // namespace tallowmere::testsupport
