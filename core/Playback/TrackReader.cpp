#include "core/Playback/TrackReader.hpp"

#include <algorithm>
#include <array>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

#include "core/Capture/CAFWriter.hpp"
#include "core/Media/LocalMediaInput.hpp"

namespace tallowmere {

struct TrackReader::Decoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;

  ~Decoding() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
  AVRational timeBase() const { return format->streams[stream]->time_base; }
};

namespace {

bool isPCM(AVCodecID id) {
  static constexpr std::array<AVCodecID, 10> allowed{
      AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S24BE, AV_CODEC_ID_PCM_S32LE,
      AV_CODEC_ID_PCM_S32BE, AV_CODEC_ID_PCM_F32LE, AV_CODEC_ID_PCM_F32BE, AV_CODEC_ID_PCM_F64LE, AV_CODEC_ID_PCM_S8};
  return std::find(allowed.begin(), allowed.end(), id) != allowed.end();
}

// One sample of channel `channel` of frame `index` as a float from -1 to 1.
float sampleAt(const AVFrame& frame, int channel, int index) {
  const auto format = AVSampleFormat(frame.format);
  const int channels = frame.ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(format);
  const std::uint8_t* plane = frame.extended_data[planar ? channel : 0];
  const int at = planar ? index : index * channels + channel;
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      return (float(plane[at]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
      return float(reinterpret_cast<const std::int16_t*>(plane)[at]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
      return float(double(reinterpret_cast<const std::int32_t*>(plane)[at]) / 2147483648.0);
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_DBL:
      return float(reinterpret_cast<const double*>(plane)[at]);
    default:
      return 0;
  }
}

// The frames of the opened track, by its own format. The program's own tracks (mono 16-bit, the
// samples right after a 68-byte header) know their exact length, also one left open by a crash
// (`CAFWriter::inspect`); another CAF's length is what its header gives, or, for one whose data
// runs to the end of the file (left open on another computer), the bytes after the header over
// the bytes of a frame.
std::optional<std::int64_t> trackFrames(const TrackReader::Decoding& d, const std::filesystem::path& url) {
  const AVCodecParameters& parameters = *d.format->streams[d.stream]->codecpar;
  const int rate = parameters.sample_rate;
  // Nothing was read yet: the demuxer stands at the first sample.
  const std::int64_t start = avio_tell(d.format->pb);
  const bool programsOwn = parameters.codec_id == AV_CODEC_ID_PCM_S16LE && parameters.ch_layout.nb_channels == 1 &&
                           start == CAFWriter::headerSize;
  if (programsOwn)
    if (const auto facts = CAFWriter::inspect(url); facts && facts->sampleRate == rate) return facts->frames;
  const auto duration = d.format->streams[d.stream]->duration;
  if (duration != AV_NOPTS_VALUE && duration >= 0) return av_rescale_q(duration, d.timeBase(), AVRational{1, rate});
  const int frameBytes = parameters.block_align;
  const int expected = parameters.ch_layout.nb_channels * av_get_bits_per_sample(parameters.codec_id) / 8;
  if (frameBytes <= 0 || frameBytes != expected) return std::nullopt;
  const std::int64_t size = avio_size(d.format->pb);
  if (start < 0 || size < start) return std::nullopt;
  return (size - start) / frameBytes;
}

}  // namespace

std::expected<std::unique_ptr<TrackReader>, TrackReader::Failure> TrackReader::open(const std::filesystem::path& url) {
  std::unique_ptr<TrackReader> reader(new TrackReader());
  reader->decoding_ = std::make_unique<Decoding>();
  Decoding& d = *reader->decoding_;
  // The CAF header says all there is to know; probing the stream would only estimate its length.
  if (LocalMediaInput::open(d.format, url.c_str(), "caf") < 0) return std::unexpected(Failure::cannotOpen);
  d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (d.stream < 0) return std::unexpected(Failure::cannotOpen);
  const AVCodecParameters* parameters = d.format->streams[d.stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!isPCM(parameters->codec_id) || !decoder) return std::unexpected(Failure::cannotOpen);
  d.codec = avcodec_alloc_context3(decoder);
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.codec || !d.packet || !d.frame || avcodec_parameters_to_context(d.codec, parameters) < 0 ||
      avcodec_open2(d.codec, decoder, nullptr) < 0)
    return std::unexpected(Failure::cannotOpen);
  const int rate = parameters->sample_rate;
  if (rate < CAFWriter::lowestSampleRate || rate > CAFWriter::highestSampleRate ||
      parameters->ch_layout.nb_channels < 1)
    return std::unexpected(Failure::cannotOpen);
  reader->sampleRate_ = rate;
  const auto length = trackFrames(d, url);
  if (!length) return std::unexpected(Failure::cannotOpen);
  reader->frames_ = *length;
  return reader;
}

TrackReader::~TrackReader() = default;

bool TrackReader::seek(std::int64_t frame) {
  Decoding& d = *decoding_;
  frame = std::clamp<std::int64_t>(frame, 0, frames_);
  const auto timestamp = av_rescale_q(frame, AVRational{1, sampleRate_}, d.timeBase());
  if (av_seek_frame(d.format, d.stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(d.codec);
  decoded_.clear();
  decodedOffset_ = 0;
  ended_ = false;
  nextFrame_ = -1;  // known from the first decoded frame's time
  skip_ = frame;    // the frame wanted, until the first frame tells where the seek landed
  return true;
}

bool TrackReader::decodeMore() {
  Decoding& d = *decoding_;
  for (;;) {
    const int received = avcodec_receive_frame(d.codec, d.frame);
    if (received == 0) {
      const AVFrame& frame = *d.frame;
      std::int64_t at = nextFrame_;
      if (at < 0) {
        const auto pts = frame.best_effort_timestamp;
        at = pts == AV_NOPTS_VALUE ? skip_ : av_rescale_q(pts, d.timeBase(), AVRational{1, sampleRate_});
        skip_ = std::max<std::int64_t>(0, skip_ - at);
      }
      const int channels = std::max(1, frame.ch_layout.nb_channels);
      for (int i = 0; i < frame.nb_samples; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += sampleAt(frame, c, i);
        decoded_.push_back(sum / float(channels));
      }
      nextFrame_ = at + frame.nb_samples;
      av_frame_unref(d.frame);
      return true;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) return false;
    const int readResult = av_read_frame(d.format, d.packet);
    if (readResult < 0) {
      avcodec_send_packet(d.codec, nullptr);  // drain what the decoder still holds
      continue;
    }
    const bool ours = d.packet->stream_index == d.stream;
    const int sent = ours ? avcodec_send_packet(d.codec, d.packet) : 0;
    av_packet_unref(d.packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
  }
}

std::int64_t TrackReader::read(std::vector<float>& output, std::int64_t most) {
  std::int64_t given = 0;
  while (given < most && !ended_) {
    if (decodedOffset_ >= decoded_.size()) {
      decoded_.clear();
      decodedOffset_ = 0;
      if (!decodeMore()) {
        ended_ = true;
        break;
      }
    }
    // Drop what a seek decoded before the frame asked for.
    const auto dropped = std::min<std::int64_t>(skip_, std::int64_t(decoded_.size() - decodedOffset_));
    decodedOffset_ += std::size_t(dropped);
    skip_ -= dropped;
    const auto take = std::min<std::int64_t>(most - given, std::int64_t(decoded_.size() - decodedOffset_));
    output.insert(output.end(), decoded_.begin() + std::ptrdiff_t(decodedOffset_),
                  decoded_.begin() + std::ptrdiff_t(decodedOffset_) + std::ptrdiff_t(take));
    decodedOffset_ += std::size_t(take);
    given += take;
  }
  return given;
}

}  // namespace tallowmere
