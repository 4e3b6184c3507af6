// The importer over any file of every accepted kind (the input's first byte picks the kind, the
// rest is the file): its facts are finite, a file with sound names a rate a track may have, and a
// decode that succeeds leaves a track of exactly the frames it answers, at that rate.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Capture/CAFWriter.hpp"
#include "core/Media/AudioImporter.hpp"
#include "fuzz/FuzzTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallowmere;
  using fuzz::require;
  if (size < 1) return 0;
  av_log_set_level(AV_LOG_QUIET);
  static const std::vector<std::string> kinds(AudioImporter::acceptedExtensions().begin(),
                                              AudioImporter::acceptedExtensions().end());
  // One folder for the whole run, removed when the run's process ends.
  static const struct ImportFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tallowmere-fuzz-import-" + std::to_string(::getpid()));
    ~ImportFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } importFolder;
  const auto& folder = importFolder.path;
  std::filesystem::create_directories(folder);
  const auto source = folder / ("source." + kinds[data[0] % kinds.size()]);
  const auto track = folder / "track.caf";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  const auto facts = AudioImporter::facts(source);
  // A file longer than this is decoded by the program only after the person waited for it; here
  // it would only make the run slow.
  constexpr double longestDecoded = 30;
  if (facts) {
    require(std::isfinite(facts->length) && facts->length >= 0, "a length read is finite and not negative");
    if (facts->hasAudio)
      require(facts->trackRate >= CAFWriter::lowestSampleRate && facts->trackRate <= CAFWriter::highestSampleRate,
              "a file with sound names a rate a track may have");
    if (facts->hasAudio && facts->length <= longestDecoded) {
      const auto frames = AudioImporter::decode(source, track, facts->trackRate);
      if (frames) {
        require(*frames > 0, "a decode that succeeds wrote sound");
        require(CAFWriter::inspect(track) == CAFWriter::Facts{facts->trackRate, *frames},
                "the track holds the frames the decode answers, at its rate");
      }
    }
  }
  std::filesystem::remove(source);
  std::filesystem::remove(track);
  return 0;
}
