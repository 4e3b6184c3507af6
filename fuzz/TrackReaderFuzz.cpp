// The readers of tracks and movies that other computers wrote, over any file: a track opens with
// a rate a track may have and a length that is not negative, gives exactly that many frames, and
// from a seek to any frame exactly the frames left; a movie opens only with a video stream it has.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "core/Capture/CAFWriter.hpp"
#include "core/Playback/MovieInput.hpp"
#include "core/Playback/TrackReader.hpp"
#include "fuzz/FuzzTarget.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

// Reads on from where the reader stands, at most `most` frames in all; answers how many came.
std::int64_t readOn(TrackReader& reader, std::int64_t most) {
  std::vector<float> samples;
  std::int64_t total = 0;
  while (total <= most) {
    samples.clear();
    const auto got = reader.read(samples, 4'096);
    require(got >= 0 && std::int64_t(samples.size()) == got, "a read hands over what it says");
    if (got == 0) break;
    total += got;
  }
  return total;
}

void readTrack(const std::filesystem::path& file) {
  auto opened = TrackReader::open(file);
  if (!opened) return;
  TrackReader& reader = **opened;
  require(reader.sampleRate() >= CAFWriter::lowestSampleRate && reader.sampleRate() <= CAFWriter::highestSampleRate,
          "a track's rate is one a track may have");
  require(reader.frames() >= 0, "a track's length is not negative");
  require(readOn(reader, reader.frames()) == reader.frames(), "a track gives exactly its length");
  for (const std::int64_t at : {reader.frames() / 2, reader.frames() - 1, reader.frames()}) {
    if (at < 0) continue;
    reader.seek(at);
    require(readOn(reader, reader.frames()) == reader.frames() - at, "from a seek on, exactly what is left");
  }
}

void openMovie(const std::filesystem::path& file) {
  AVFormatContext* format = nullptr;
  const int stream = MovieInput::openVideo(file, format);
  if (stream < 0) {
    require(format == nullptr, "a movie that does not open is closed");
    return;
  }
  require(format && unsigned(stream) < format->nb_streams, "the stream chosen is the movie's");
  require(format->streams[stream]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO, "the stream chosen is video");
  avformat_close_input(&format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  av_log_set_level(AV_LOG_QUIET);
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tallowmere-fuzz-track-" + std::to_string(::getpid()));
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  readTrack(file);
  openMovie(file);
  std::filesystem::remove(file);
  return 0;
}
