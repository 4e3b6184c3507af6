#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/parseutils.h>
#include <libswresample/swresample.h>
}

#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/FFmpegPointers.hpp"
#include "core/Media/AudioImporter.hpp"
#include "core/Media/LocalMediaInput.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere::AudioImporter {

namespace {

// The one demuxer each accepted kind is read with.
const char* demuxerFor(const std::string& kind) {
  if (kind == "m4a" || kind == "mp4" || kind == "m4v" || kind == "mov") return "mov";
  if (kind == "aac") return "aac";
  if (kind == "mp3") return "mp3";
  if (kind == "wav") return "wav";
  if (kind == "aif" || kind == "aiff") return "aiff";
  if (kind == "caf") return "caf";
  return nullptr;
}

using Input = ffmpeg::InputPointer;

// Opens a plain file with the demuxer of its kind only, and reads its stream facts.
Input openMedia(const Path& file) {
  const char* demuxer = demuxerFor(kindOf(file));
  if (!demuxer) return nullptr;
  AVFormatContext* format = nullptr;
  // "file:" keeps a path with a colon in it from naming another protocol.
  const std::string url = "file:" + file.string();
  if (LocalMediaInput::open(format, url.c_str(), demuxer) < 0) return nullptr;
  Input input(format);
  if (avformat_find_stream_info(format, nullptr) < 0) return nullptr;
  return input;
}

std::vector<int> audioStreams(const AVFormatContext& format) {
  std::vector<int> streams;
  for (unsigned i = 0; i < format.nb_streams; ++i)
    if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) streams.push_back(int(i));
  return streams;
}

std::optional<Date> creationDate(const AVFormatContext& format) {
  const AVDictionaryEntry* entry = av_dict_get(format.metadata, "creation_time", nullptr, 0);
  if (!entry || !entry->value) return std::nullopt;
  std::int64_t microseconds = 0;
  if (av_parse_time(&microseconds, entry->value, 0) < 0) return std::nullopt;
  // A date outside what the clock holds (a file from the year 3000) is no date at all.
  const std::int64_t milliseconds = microseconds / 1000 - (microseconds % 1000 < 0 ? 1 : 0);
  return marlowgate::OutsideTime::fromMilliseconds(milliseconds);
}

// What a resampler was set up for: the layout, rate and sample format of the frames it takes.
struct FrameShape {
  AVChannelLayout layout{};
  int rate = 0;
  int format = -1;

  FrameShape() = default;
  FrameShape(const FrameShape&) = delete;
  FrameShape& operator=(const FrameShape&) = delete;
  ~FrameShape() { av_channel_layout_uninit(&layout); }

  bool matches(const AVFrame& frame) const {
    return frame.sample_rate == rate && frame.format == format &&
           av_channel_layout_compare(&frame.ch_layout, &layout) == 0;
  }
};

// One audio track on its way to mono floats at the output rate. The resampler is set up from
// each frame's own layout, rate and format, and set up anew when a frame differs: a stream may
// change its channels part way (two MP3 files joined into one) and every frame still converts.
struct Track {
  int stream = -1;
  int outputRate = 0;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  FrameShape shape;         // what `resampler` takes
  std::vector<float> held;  // converted, not yet mixed
  bool ended = false;

  Track() = default;
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;
  ~Track() {
    swr_free(&resampler);
    avcodec_free_context(&codec);
  }

  bool open(const AVStream& source, int rate) {
    stream = source.index;
    outputRate = rate;
    const AVCodec* decoder = avcodec_find_decoder(source.codecpar->codec_id);
    if (!decoder || !(codec = avcodec_alloc_context3(decoder))) return false;
    return avcodec_parameters_to_context(codec, source.codecpar) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0;
  }

  // Sets the resampler up for frames shaped like `frame`; what the one before still held is
  // converted first, so nothing of the earlier shape is lost.
  bool configure(const AVFrame& frame) {
    if (resampler && !convertWith(nullptr, 0)) return false;
    swr_free(&resampler);
    av_channel_layout_uninit(&shape.layout);
    const int channels = frame.ch_layout.nb_channels;
    if (channels < 1 || frame.sample_rate <= 0 || frame.format < 0) return false;
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&shape.layout, channels);
    } else if (av_channel_layout_copy(&shape.layout, &frame.ch_layout) < 0) {
      return false;
    }
    shape.rate = frame.sample_rate;
    shape.format = frame.format;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, outputRate, &shape.layout,
                            AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) < 0)
      return false;
    // The channels of one track are one sound: their mean, so that a stereo file whose two sides
    // are alike keeps its level.
    const std::vector<double> mean(std::size_t(channels), 1.0 / channels);
    return swr_set_matrix(resampler, mean.data(), channels) >= 0 && swr_init(resampler) >= 0;
  }

  bool convertWith(const std::uint8_t** input, int inCount) {
    const int room = swr_get_out_samples(resampler, inCount);
    if (room < 0) return false;
    if (room == 0) return true;
    const auto start = held.size();
    held.resize(start + std::size_t(room));
    auto* out = reinterpret_cast<std::uint8_t*>(held.data() + start);
    const int made = swr_convert(resampler, &out, room, input, inCount);
    if (made < 0) return false;
    held.resize(start + std::size_t(made));
    return true;
  }

  // Converts one decoded frame (nothing: what the resampler still holds).
  bool convert(const AVFrame* frame) {
    if (!frame) return !resampler || convertWith(nullptr, 0);
    if ((!resampler || !shape.matches(*frame)) && !configure(*frame)) return false;
    return convertWith(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
  }

  bool drain(AVFrame* frame) {
    for (;;) {
      const int received = avcodec_receive_frame(codec, frame);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (received < 0) return false;
      const bool converted = convert(frame);
      av_frame_unref(frame);
      if (!converted) return false;
    }
  }

  // Hands the decoder a packet (nothing: the end) and converts every frame it gives back. A
  // damaged packet is skipped, as a player would.
  bool take(const AVPacket* packet, AVFrame* frame) {
    int sent = avcodec_send_packet(codec, packet);
    if (sent == AVERROR(EAGAIN)) {
      if (!drain(frame)) return false;
      sent = avcodec_send_packet(codec, packet);
    }
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) return false;
    if (!drain(frame)) return false;
    if (packet) return true;
    ended = true;
    return convert(nullptr);
  }
};

// Mixes what every track has ready (all that is held once every track ended) into the buffer;
// a track that ended early adds silence.
void mixReady(std::vector<std::unique_ptr<Track>>& tracks, std::vector<std::int16_t>& mixed) {
  std::size_t ready = 0;
  bool any = false;
  for (const auto& t : tracks)
    if (!t->ended) ready = any ? std::min(ready, t->held.size()) : t->held.size(), any = true;
  if (!any)
    for (const auto& t : tracks) ready = std::max(ready, t->held.size());
  mixed.assign(ready, 0);
  if (ready == 0) return;
  std::vector<float> sum(ready, 0.0f);
  for (auto& t : tracks) {
    const auto take = std::min(ready, t->held.size());
    for (std::size_t i = 0; i < take; ++i) sum[i] += t->held[i];
    t->held.erase(t->held.begin(), t->held.begin() + std::ptrdiff_t(take));
  }
  for (std::size_t i = 0; i < ready; ++i)
    mixed[i] = std::int16_t(std::lrint(std::clamp(sum[i] * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace

std::optional<Facts> facts(const Path& file) {
  const Input input = openMedia(file);
  if (!input || input->duration == AV_NOPTS_VALUE || input->duration < 0) return std::nullopt;
  Facts facts;
  facts.length = double(input->duration) / AV_TIME_BASE;
  const auto streams = audioStreams(*input);
  if (!streams.empty()) facts.sampleRate = std::max(0, input->streams[streams.front()]->codecpar->sample_rate);
  facts.created = creationDate(*input);
  facts.hasAudio = !streams.empty() && facts.sampleRate > 0;
  if (facts.hasAudio)
    facts.trackRate = std::clamp(facts.sampleRate, CAFWriter::lowestSampleRate, CAFWriter::highestSampleRate);
  return facts;
}

std::expected<std::int64_t, DecodeFailure> decode(const Path& source, const Path& output, double sampleRate,
                                                  const DecodeCallbacks& callbacks) {
  const auto unreadable = std::unexpected(DecodeFailure::unreadable);
  const Input input = openMedia(source);
  if (!input) return unreadable;
  const auto streams = audioStreams(*input);
  const int rate = int(std::lround(sampleRate));
  if (streams.empty() || !(sampleRate >= CAFWriter::lowestSampleRate && sampleRate <= CAFWriter::highestSampleRate))
    return unreadable;

  std::vector<std::unique_ptr<Track>> tracks;
  for (const int stream : streams) {
    auto track = std::make_unique<Track>();
    if (!track->open(*input->streams[stream], rate)) return unreadable;
    tracks.push_back(std::move(track));
  }
  for (unsigned i = 0; i < input->nb_streams; ++i)
    input->streams[i]->discard =
        input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

  auto created = CAFWriter::create(output, double(rate));
  if (!created) return unreadable;
  CAFWriter& writer = **created;
  const auto stop = [&](DecodeFailure failure) {
    (void)writer.finish();  // the size of what was written; a failure here changes nothing
    return std::unexpected(failure);
  };

  auto packet = ffmpeg::newPacket();
  auto frame = ffmpeg::newFrame();
  if (!packet || !frame) return stop(DecodeFailure::unreadable);

  double reported = 0;
  std::vector<std::int16_t> mixed;
  // Writes what the tracks have ready; the cancel test comes before every write.
  const auto writeReady = [&]() -> std::optional<DecodeFailure> {
    mixReady(tracks, mixed);
    if (mixed.empty()) return std::nullopt;
    if (callbacks.isCancelled()) return DecodeFailure::cancelled;
    if (!writer.append(mixed)) return DecodeFailure::unreadable;
    const double decoded = double(writer.framesWritten()) / rate;
    if (decoded >= reported + 1) {
      callbacks.progress(decoded);
      reported = decoded;
    }
    return std::nullopt;
  };

  for (;;) {
    const int read = av_read_frame(input.get(), packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return stop(DecodeFailure::unreadable);
    Track* track = nullptr;
    for (auto& t : tracks)
      if (t->stream == packet->stream_index) track = t.get();
    const bool taken = !track || track->take(packet.get(), frame.get());
    av_packet_unref(packet.get());
    if (!taken) return stop(DecodeFailure::unreadable);
    if (const auto failure = writeReady()) return stop(*failure);
  }
  for (auto& t : tracks)
    if (!t->take(nullptr, frame.get())) return stop(DecodeFailure::unreadable);
  if (const auto failure = writeReady()) return stop(*failure);

  const std::int64_t frames = writer.framesWritten();
  if (frames == 0) return stop(DecodeFailure::unreadable);
  if (!writer.finish()) return unreadable;
  callbacks.progress(double(frames) / rate);
  return frames;
}

}  // namespace tallowmere::AudioImporter
