// Joining screen or camera movies end to end: copied where they match, else encoded again.
#include "core/Merge/FFmpegVideoJoiner.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Capture/FFmpegPointers.hpp"
#include "core/Capture/FragmentedMovieFile.hpp"
#include "core/Capture/ScreenWriter.hpp"
#include "core/Playback/MovieInput.hpp"

namespace tallowmere {
namespace {

using Path = std::filesystem::path;

// Every time here is in ticks of the movie timescale the capture writes.
constexpr AVRational movieTime{1, ScreenWriter::timescale};
// Sides beyond this are refused before anything is decoded: movies may come from other devices.
constexpr int largestSide = 16'384;
// An encoder holds at most a few pictures, so finishing a joined movie takes well under this.
constexpr double finishSeconds = 60;

std::int64_t ticks(double seconds) { return std::llround(seconds * ScreenWriter::timescale); }

// Where one source lies on the joined time line: from `start` up to (not including) `end`.
struct Place {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The places of the stretches one after the other, summed in seconds as the merge's offsets
// are, so that a picture lands where the merged documents expect it. Nothing when a length is
// no usable number.
std::optional<std::vector<Place>> places(const std::vector<VideoJoiner::Stretch>& stretches) {
  std::vector<Place> result;
  double offset = 0;
  for (const auto& stretch : stretches) {
    if (!std::isfinite(stretch.seconds) || stretch.seconds < 0) return std::nullopt;
    result.push_back({ticks(offset), ticks(offset + stretch.seconds)});
    offset += stretch.seconds;
  }
  return result;
}

// The video track of a source movie, read packet by packet with its times in movie ticks.
// Only plain files, the MP4 demuxer and H.264 are accepted.
class SourceMovie {
 public:
  static std::unique_ptr<SourceMovie> open(const Path& path) {
    auto movie = std::unique_ptr<SourceMovie>(new SourceMovie());
    movie->stream_ = MovieInput::openVideo(path, movie->format_);
    if (movie->stream_ < 0) return nullptr;
    const AVCodecParameters* parameters = movie->parameters();
    if (parameters->codec_id != AV_CODEC_ID_H264 || parameters->width < 2 || parameters->height < 2 ||
        parameters->width > largestSide || parameters->height > largestSide)
      return nullptr;
    return movie;
  }
  ~SourceMovie() { avformat_close_input(&format_); }
  SourceMovie(const SourceMovie&) = delete;
  SourceMovie& operator=(const SourceMovie&) = delete;

  const AVCodecParameters* parameters() const { return format_->streams[stream_]->codecpar; }
  // Where the track's stored sample times end, in ticks (0 when the file does not tell). The
  // demuxer adds up the stored durations; its packets' own durations are not always filled in.
  std::int64_t trackEnd() const {
    const AVStream* stream = format_->streams[stream_];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) return 0;
    return av_rescale_q(stream->duration, stream->time_base, movieTime);
  }

  // The next packet of the video track with pts, dts and duration in movie ticks; false at the
  // end. A movie cut short by a crash ends at its last readable fragment. Packets without a
  // time are passed over.
  bool next(AVPacket* packet) {
    while (av_read_frame(format_, packet) >= 0) {
      if (packet->stream_index == stream_ && (packet->pts != AV_NOPTS_VALUE || packet->dts != AV_NOPTS_VALUE)) {
        if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
        if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
        av_packet_rescale_ts(packet, format_->streams[stream_]->time_base, movieTime);
        return true;
      }
      av_packet_unref(packet);
    }
    return false;
  }

 private:
  SourceMovie() = default;
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
};

using ffmpeg::newPacket;
using ffmpeg::PacketPointer;

// What a first reading of a source movie tells, without decoding it.
struct MovieFacts {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> setUp;  // the encoder's parameter sets, as the track stores them
  bool inOrder = true;              // every picture is stored in showing order, each later than the last
  bool startsWithKey = true;        // the first picture at or after 0 decodes on its own
  std::int64_t bytes = 0;
  std::int64_t first = 0;  // ticks
  std::int64_t end = 0;    // where its last picture ends, ticks
  std::int64_t pictures = 0;

  double bitsPerSecond() const {
    const double seconds = double(std::max<std::int64_t>(1, end - first)) / ScreenWriter::timescale;
    return double(bytes) * 8 / seconds;
  }
  // Packets of movies alike can follow each other in one track.
  bool sameKind(const MovieFacts& other) const {
    return width == other.width && height == other.height && setUp == other.setUp;
  }
};

std::optional<MovieFacts> readFacts(const Path& path) {
  auto movie = SourceMovie::open(path);
  auto packet = newPacket();
  if (!movie || !packet) return std::nullopt;
  MovieFacts facts;
  const AVCodecParameters* parameters = movie->parameters();
  facts.width = parameters->width;
  facts.height = parameters->height;
  facts.setUp.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
  std::optional<std::int64_t> last;
  while (movie->next(packet.get())) {
    if (packet->pts != packet->dts || (last && packet->pts <= *last)) facts.inOrder = false;
    if (facts.pictures == 0) facts.first = packet->pts;
    if (!last && packet->pts >= 0) facts.startsWithKey = packet->flags & AV_PKT_FLAG_KEY;
    if (packet->pts >= 0) last = packet->pts;
    facts.end = std::max(facts.end, packet->pts + std::max<std::int64_t>(1, packet->duration));
    facts.bytes += packet->size;
    ++facts.pictures;
    av_packet_unref(packet.get());
  }
  facts.end = std::max(facts.end, movie->trackEnd());
  return facts;
}

// Whether the pictures of every movie can be copied into one track unchanged.
bool copyable(const std::vector<MovieFacts>& movies) {
  return std::ranges::all_of(
      movies, [&](const MovieFacts& m) { return m.sameKind(movies.front()) && m.inOrder && m.startsWithKey; });
}

// Where the part of a source's movie that is kept ends on the joined time line.
std::int64_t keptEnd(const MovieFacts& facts, const Place& place) {
  return std::min(place.end, place.start + facts.end);
}

// The joined movie for copied pictures, muxed as the capture writes its movies: a fragmented
// MP4 without an edit list on a 600 timescale, so that the file's times are the record's.
class JoinedMovie {
 public:
  static std::unique_ptr<JoinedMovie> create(const Path& path, const AVCodecParameters* parameters) {
    auto movie = std::unique_ptr<JoinedMovie>(new JoinedMovie());
    movie->held_ = av_packet_alloc();
    if (!movie->held_ || avformat_alloc_output_context2(&movie->format_, nullptr, "mp4", path.c_str()) < 0 ||
        !movie->format_)
      return nullptr;
    movie->stream_ = avformat_new_stream(movie->format_, nullptr);
    if (!movie->stream_ || avcodec_parameters_copy(movie->stream_->codecpar, parameters) < 0) return nullptr;
    movie->stream_->codecpar->codec_tag = 0;
    movie->stream_->time_base = movieTime;
    if (!FragmentedMovieFile::begin(movie->format_, path.string(), ScreenWriter::fragmentSeconds,
                                    ScreenWriter::timescale))
      return nullptr;
    return movie;
  }
  ~JoinedMovie() {
    av_packet_free(&held_);
    if (format_) {
      if (format_->pb) avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
  }
  JoinedMovie(const JoinedMovie&) = delete;
  JoinedMovie& operator=(const JoinedMovie&) = delete;

  // Takes a packet placed at `at` ticks, later than the one before. Each picture is shown until
  // the next one, so it is written once the next one is known.
  bool add(AVPacket* packet, std::int64_t at) {
    if (hasHeld_ && at <= held_->pts) return false;
    packet->pts = packet->dts = at;
    packet->pos = -1;
    packet->stream_index = stream_->index;
    if (hasHeld_ && !writeHeld(at)) return false;
    av_packet_move_ref(held_, packet);
    hasHeld_ = true;
    return true;
  }
  // Ends the last picture at `end` ticks and completes the file.
  bool finish(std::int64_t end) {
    if (hasHeld_ && !writeHeld(end)) return false;
    if (av_write_trailer(format_) < 0) return false;
    return avio_closep(&format_->pb) >= 0;
  }

 private:
  JoinedMovie() = default;
  bool writeHeld(std::int64_t until) {
    held_->duration = std::max<std::int64_t>(1, until - held_->pts);
    av_packet_rescale_ts(held_, movieTime, stream_->time_base);
    hasHeld_ = false;
    return av_interleaved_write_frame(format_, held_) >= 0;
  }

  AVFormatContext* format_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* held_ = nullptr;
  bool hasHeld_ = false;
};

bool copyJoin(const std::vector<VideoJoiner::Stretch>& stretches, const std::vector<Place>& places,
              const std::vector<MovieFacts>& facts, const Path& into) {
  std::unique_ptr<JoinedMovie> joined;
  auto packet = newPacket();
  std::int64_t end = 0;
  std::size_t movie = 0;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (!stretches[i].video) continue;
    auto source = SourceMovie::open(*stretches[i].video);
    if (!source || !packet) return false;
    if (!joined && !(joined = JoinedMovie::create(into, source->parameters()))) return false;
    const Place& place = places[i];
    while (source->next(packet.get())) {
      const std::int64_t at = place.start + packet->pts;
      const bool kept = packet->pts >= 0 && at < place.end;
      if (kept && !joined->add(packet.get(), at)) return false;
      av_packet_unref(packet.get());
    }
    end = std::max(end, keptEnd(facts[movie++], place));
  }
  return joined && joined->finish(end);
}

// The decoded pictures of a source movie, with times in movie ticks.
class SourcePictures {
 public:
  static std::unique_ptr<SourcePictures> open(const Path& path) {
    auto pictures = std::unique_ptr<SourcePictures>(new SourcePictures());
    pictures->movie_ = SourceMovie::open(path);
    if (!pictures->movie_) return nullptr;
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    pictures->codec_ = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    pictures->packet_ = av_packet_alloc();
    pictures->frame_ = av_frame_alloc();
    if (!pictures->codec_ || !pictures->packet_ || !pictures->frame_ ||
        avcodec_parameters_to_context(pictures->codec_, pictures->movie_->parameters()) < 0)
      return nullptr;
    pictures->codec_->pkt_timebase = movieTime;
    if (avcodec_open2(pictures->codec_, decoder, nullptr) < 0) return nullptr;
    return pictures;
  }
  ~SourcePictures() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
  }
  SourcePictures(const SourcePictures&) = delete;
  SourcePictures& operator=(const SourcePictures&) = delete;

  // The next picture in showing order, or null at the end or on a decoding failure. Valid until
  // the next call.
  const AVFrame* next() {
    av_frame_unref(frame_);
    for (;;) {
      const int received = MovieInput::receiveTimedPicture(codec_, frame_);
      if (received == 0) return frame_;
      if (received != AVERROR(EAGAIN)) {
        failed_ = received != AVERROR_EOF;
        return nullptr;
      }
      if (!movie_->next(packet_)) {
        if (avcodec_send_packet(codec_, nullptr) < 0) return nullptr;
        continue;
      }
      const int sent = avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        failed_ = true;
        return nullptr;
      }
    }
  }
  bool failed() const { return failed_; }

 private:
  SourcePictures() = default;
  std::unique_ptr<SourceMovie> movie_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  bool failed_ = false;
};

// A decoded picture as the capture hands pictures to its writer, `width` by `height`, the
// picture scaled to fit inside with its proportions kept and black around it.
std::shared_ptr<const PixelBuffer> fitted(const AVFrame& frame, int width, int height, SwsContext*& scaler) {
  const double scale = std::min(double(width) / frame.width, double(height) / frame.height);
  const int fitWidth = std::clamp(int(std::lround(frame.width * scale)), 1, width);
  const int fitHeight = std::clamp(int(std::lround(frame.height * scale)), 1, height);
  scaler = sws_getCachedContext(scaler, frame.width, frame.height, AVPixelFormat(frame.format), fitWidth, fitHeight,
                                AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return nullptr;
  auto picture = std::make_shared<PixelBuffer>();
  picture->width = width;
  picture->height = height;
  picture->bytesPerRow = width * 4;
  picture->bytes.assign(std::size_t(picture->bytesPerRow) * height, 0);
  const int left = (width - fitWidth) / 2;
  const int top = (height - fitHeight) / 2;
  std::uint8_t* planes[4] = {picture->bytes.data() + std::size_t(top) * picture->bytesPerRow + std::size_t(left) * 4,
                             nullptr, nullptr, nullptr};
  const int strides[4] = {picture->bytesPerRow, 0, 0, 0};
  if (sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) != fitHeight) return nullptr;
  return picture;
}

// The capture's quality whose data rate lies nearest the richest source movie's, so that the
// joined movie is neither starved nor bloated.
ScreenQualitySet qualityNear(double bitsPerSecond) {
  auto best = ScreenQualitySet::of(ScreenQuality::smallest);
  if (!(bitsPerSecond > 0)) return best;
  auto distance = [&](const ScreenQualitySet& q) { return std::abs(std::log(q.averageBitRate / bitsPerSecond)); };
  for (auto quality : {ScreenQuality::balanced, ScreenQuality::sharpest}) {
    auto candidate = ScreenQualitySet::of(quality);
    if (distance(candidate) < distance(best)) best = candidate;
  }
  return best;
}

// The writer takes a picture once its encoder has room; it refuses only a later picture or,
// after failing, every picture.
bool handOver(ScreenWriter& writer, std::shared_ptr<const PixelBuffer> picture, double at) {
  constexpr int tries = int(finishSeconds / 0.1);  // the writer waits up to 100 ms a try
  for (int i = 0; i < tries && !writer.hasFailed(); ++i)
    if (writer.append(picture, at)) return true;
  return false;
}

bool encodePictures(ScreenWriter& writer, const Path& movie, const Place& place, int width, int height,
                    std::optional<std::int64_t>& last) {
  auto pictures = SourcePictures::open(movie);
  if (!pictures) return false;
  SwsContext* scaler = nullptr;
  bool ok = true;
  while (const AVFrame* frame = pictures->next()) {
    const std::int64_t at = place.start + frame->best_effort_timestamp;
    if (frame->best_effort_timestamp < 0 || at >= place.end || (last && at <= *last)) continue;
    auto picture = fitted(*frame, width, height, scaler);
    if (!(ok = picture && handOver(writer, std::move(picture), double(at) / ScreenWriter::timescale))) break;
    last = at;
  }
  sws_freeContext(scaler);
  return ok && !pictures->failed();
}

bool encodeJoin(const std::vector<VideoJoiner::Stretch>& stretches, const std::vector<Place>& places,
                const std::vector<MovieFacts>& facts, const Path& into) {
  // Even sides, as the encoder's 4:2:0 pictures need.
  const int width = std::max(2, facts.front().width & ~1);
  const int height = std::max(2, facts.front().height & ~1);
  double richest = 0;
  for (const auto& movie : facts) richest = std::max(richest, movie.bitsPerSecond());
  auto writer =
      ScreenWriter::create(into, ScreenFormat{width, height, width, height}, qualityNear(richest), finishSeconds);
  if (!writer) return false;
  std::optional<std::int64_t> last;
  std::int64_t end = 0;
  std::size_t movie = 0;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (!stretches[i].video) continue;
    if (!encodePictures(**writer, *stretches[i].video, places[i], width, height, last)) {
      (*writer)->cancel();
      return false;
    }
    end = std::max(end, keptEnd(facts[movie++], places[i]));
  }
  return (*writer)->finish(double(end) / ScreenWriter::timescale) && !(*writer)->hasFailed();
}

}  // namespace

bool FFmpegVideoJoiner::join(const std::vector<Stretch>& stretches, const std::filesystem::path& destination) {
  const auto placed = places(stretches);
  if (!placed) return false;
  std::vector<MovieFacts> facts;
  for (const auto& stretch : stretches) {
    if (!stretch.video) continue;
    auto read = readFacts(*stretch.video);
    if (!read) return false;
    facts.push_back(std::move(*read));
  }
  if (facts.empty()) return false;  // a joined movie needs at least one movie to take its kind from
  const auto temporary = destination.parent_path() / (".join-" + base::UUID::random().text() + ".mp4");
  bool joined = copyable(facts) ? copyJoin(stretches, *placed, facts, temporary)
                                : encodeJoin(stretches, *placed, facts, temporary);
  if (joined) joined = base::files::moveItem(temporary, destination).has_value();
  if (!joined) (void)base::files::removeItem(temporary);
  return joined;
}

}  // namespace tallowmere
