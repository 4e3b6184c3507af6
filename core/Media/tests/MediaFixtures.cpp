/*
 * Writes small media files of pure sine tones with FFmpeg and reads decoded tracks back for
 * measuring. write sets up one encoder and converter for each tone, writes the header, then lets
 * encodeNext feed the encoders in turn while drain moves their packets to the muxer; flushing and
 * the trailer come last. trackSamples and rms then turn a track into a single level to compare
 * with a tone's amplitude.
 */
#include "core/Media/tests/MediaFixtures.hpp"

#include <cmath>
#include <memory>
#include <numbers>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "core/Playback/TrackReader.hpp"

namespace tallowmere::mediatest {

namespace {

// Owns its codec and converter, while the AVStream belongs to the format context. Both free
// functions accept a pointer that is still null, so write may return halfway through the setup.
struct Stream {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* converter = nullptr;
  Tone tone;
  std::int64_t next = 0;  // next sample to write
  std::int64_t total = 0;
  ~Stream() {
    swr_free(&converter);
    avcodec_free_context(&codec);
  }
};

bool drain(AVFormatContext* format, Stream& s, AVPacket* packet) {
  for (;;) {
    const int got = avcodec_receive_packet(s.codec, packet);
    // EAGAIN means that the encoder wants another frame, and EOF that a flush is complete. Both
    // are a normal end of the packets for now.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // Writing the header may change the stream's time base. With one of 1/1000, sample 44,100 of a
    // 44,100 Hz tone becomes timestamp 1,000.
    av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
    packet->stream_index = s.stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

// Encodes the next frame of the stream's tone; false at the end or on a failure.
bool encodeNext(AVFormatContext* format, Stream& s, AVFrame* frame, AVPacket* packet, bool& failed) {
  if (s.next >= s.total) return false;
  // PCM encoders report a frame size of 0 and take any length, so 1,024 is used. Two seconds at
  // 44,100 Hz then make 86 full frames and a last one of 136 samples.
  const int size = s.codec->frame_size > 0 ? s.codec->frame_size : 1024;
  const int count = int(std::min<std::int64_t>(size, s.total - s.next));
  const int channels = s.codec->ch_layout.nb_channels;
  std::vector<float> interleaved(std::size_t(count * channels));
  for (int i = 0; i < count; ++i) {
    const double t = double(s.next + i) / s.codec->sample_rate;
    const auto value = float(s.tone.amplitude * std::sin(2 * std::numbers::pi * s.tone.hertz * t));
    for (int c = 0; c < channels; ++c) interleaved[std::size_t(i * channels + c)] = value;
  }
  // The encoder may still hold the previous buffer, so the frame drops its reference and gets a
  // new buffer each time.
  av_frame_unref(frame);
  frame->nb_samples = count;
  frame->format = s.codec->sample_fmt;
  frame->sample_rate = s.codec->sample_rate;
  av_channel_layout_copy(&frame->ch_layout, &s.codec->ch_layout);
  // Sets the flag and returns false in one expression. The flag is how write tells a failure from
  // a tone that has ended.
  if (av_frame_get_buffer(frame, 0) < 0) return failed = true, false;
  const auto* in = reinterpret_cast<const std::uint8_t*>(interleaved.data());
  if (swr_convert(s.converter, frame->extended_data, count, &in, count) != count) return failed = true, false;
  frame->pts = s.next;
  s.next += count;
  if (avcodec_send_frame(s.codec, frame) < 0 || !drain(format, s, packet)) return failed = true, false;
  return true;
}

}  // namespace

bool write(const std::filesystem::path& path, const MediaFile& file) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, file.muxer.c_str(), path.c_str()) < 0) return false;
  // Closes the file and frees the context on every way out, including the early returns below.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owned(format, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  if (!file.creationTime.empty()) av_dict_set(&format->metadata, "creation_time", file.creationTime.c_str(), 0);
  std::vector<std::unique_ptr<Stream>> streams;
  for (const Tone& tone : file.streams) {
    auto s = std::make_unique<Stream>();
    s->tone = tone;
    s->total = std::llround(tone.seconds * file.sampleRate);
    const AVCodec* encoder = avcodec_find_encoder_by_name(file.encoder.c_str());
    if (!encoder || !(s->codec = avcodec_alloc_context3(encoder))) return false;
    s->codec->sample_rate = file.sampleRate;
    s->codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&s->codec->ch_layout, file.channels);
    s->codec->time_base = AVRational{1, file.sampleRate};
    s->codec->bit_rate = 128'000;
    // Containers with this flag keep the codec's setup data in their header, so the encoder must
    // be told before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s->codec, encoder, nullptr) < 0) return false;
    s->stream = avformat_new_stream(format, nullptr);
    if (!s->stream || avcodec_parameters_from_context(s->stream->codecpar, s->codec) < 0) return false;
    s->stream->time_base = s->codec->time_base;
    AVChannelLayout layout = s->codec->ch_layout;
    if (swr_alloc_set_opts2(&s->converter, &layout, s->codec->sample_fmt, file.sampleRate, &layout, AV_SAMPLE_FMT_FLT,
                            file.sampleRate, 0, nullptr) < 0 ||
        swr_init(s->converter) < 0)
      return false;
    streams.push_back(std::move(s));
  }
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(format, nullptr) < 0) return false;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool failed = false;
  // Frames of the streams in turn, so that they interleave as a recorder's would.
  for (bool more = true; more && !failed;) {
    more = false;
    // encodeNext stands to the left of || so that it runs for every stream. The other way round,
    // the first stream with sound left would keep the later ones from advancing.
    for (auto& s : streams) more = encodeNext(format, *s, frame, packet, failed) || more;
  }
  // A null frame tells the encoder that no more input comes, and drain then collects the packets
  // it was holding back. Without this the end of the sound would be lost.
  for (auto& s : streams)
    if (!failed && (avcodec_send_frame(s->codec, nullptr) < 0 || !drain(format, *s, packet))) failed = true;
  av_frame_free(&frame);
  av_packet_free(&packet);
  return !failed && av_write_trailer(format) >= 0;
}

std::vector<float> trackSamples(const std::filesystem::path& track) {
  std::vector<float> samples;
  auto reader = TrackReader::open(track);
  // A track that cannot be opened gives no samples, for which rms answers 0, so a test expecting a
  // tone fails on its level.
  if (!reader) return samples;
  (*reader)->read(samples, (*reader)->frames());
  return samples;
}

// A sine of amplitude a measures a divided by the square root of 2, so 0.5 gives about 0.354.
double rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const float s : samples) sum += double(s) * s;
  return std::sqrt(sum / double(samples.size()));
}

}  // namespace tallowmere::mediatest
