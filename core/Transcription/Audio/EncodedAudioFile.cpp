/*
 * Encodes floating samples into an audio file through one FFmpeg encoder and one muxer. Creation
 * opens the encoder, then the stream, then the file, and writes the header; appended samples wait
 * in a buffer until they fill an encoder frame, which is sent to the encoder, and the packets it
 * gives back go straight to the muxer. Finishing pushes out the short last frame and the encoder's
 * own delay before the trailer. All FFmpeg objects live in one state object, so an early return at
 * any step of creation frees what was made so far.
 */
#include "core/Transcription/Audio/EncodedAudioFile.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace tallowmere {

struct EncodedAudioFile::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool headerWritten = false;
  bool finished = false;
  int frameSize = 1024;
  std::int64_t nextPts = 0;
  std::vector<float> held;  // samples waiting for a whole encoder frame

  // The free functions accept null, so a half-built state can be destroyed too. The file is closed
  // here because avformat_free_context does not do it; after a completed `finish` the pointer is
  // already null. Without `finish` no trailer is written.
  ~State() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

std::unique_ptr<EncodedAudioFile> EncodedAudioFile::create(const std::filesystem::path& path, Kind kind, int sampleRate,
                                                           std::int64_t bitRate) {
  auto state = std::make_unique<State>();
  const bool aac = kind == Kind::aacInMPEG4;
  const AVCodec* encoder = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_S16LE);
  if (!encoder) return nullptr;
  // The muxer is named, never guessed; the path is given only so that it can check the extension.
  if (avformat_alloc_output_context2(&state->format, nullptr, aac ? "ipod" : "wav", path.c_str()) < 0) return nullptr;

  state->codec = avcodec_alloc_context3(encoder);
  if (!state->codec) return nullptr;
  AVCodecContext* c = state->codec;
  c->sample_rate = sampleRate;
  c->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (av_channel_layout_copy(&c->ch_layout, &mono) < 0) return nullptr;
  c->time_base = AVRational{1, sampleRate};
  if (aac) c->bit_rate = bitRate;
  // Must be set before the encoder is opened: it then puts its setup data in the codec context,
  // from where it reaches the file header, instead of into the packets.
  if (state->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, encoder, nullptr) < 0) return nullptr;
  // PCM encoders report 0, meaning that any frame length will do; the default of 1024 then stays.
  if (c->frame_size > 0) state->frameSize = c->frame_size;

  state->stream = avformat_new_stream(state->format, nullptr);
  // Copied only after opening, since the encoder fills in its setup data there.
  if (!state->stream || avcodec_parameters_from_context(state->stream->codecpar, c) < 0) return nullptr;
  // Only a wish: writing the header may choose another time base, which is why `drainPackets`
  // rescales each packet.
  state->stream->time_base = c->time_base;

  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->packet) return nullptr;

  // Only the file protocol: a path is never read as another kind of address.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path.string();
  const int opened = avio_open2(&state->format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return nullptr;
  if (avformat_write_header(state->format, nullptr) < 0) return nullptr;
  state->headerWritten = true;
  return std::unique_ptr<EncodedAudioFile>(new EncodedAudioFile(std::move(state)));
}

EncodedAudioFile::EncodedAudioFile(std::unique_ptr<State> state) : state_(std::move(state)) {}

EncodedAudioFile::~EncodedAudioFile() = default;

bool EncodedAudioFile::append(std::span<const float> samples) {
  state_->held.insert(state_->held.end(), samples.begin(), samples.end());
  return encodeHeld(false);
}

bool EncodedAudioFile::finish() {
  if (state_->finished) return true;
  state_->finished = true;
  if (!encodeHeld(true)) return false;
  // A null frame tells the encoder that no more input comes, so it gives out the packets it was
  // still holding back. They must be written before the trailer.
  if (avcodec_send_frame(state_->codec, nullptr) < 0 || !drainPackets()) return false;
  if (av_write_trailer(state_->format) < 0) return false;
  // Closing flushes buffered bytes, so a late write error shows up here. It also sets the pointer
  // to null, which keeps the destructor from closing twice.
  return avio_closep(&state_->format->pb) >= 0;
}

// With frames of 1024, appending 2500 samples sends two frames and leaves 452 held; with `all`
// those 452 go out as one short frame. Only the last frame may be short, so `all` belongs to
// `finish` alone. The sent samples are erased once at the end, not per frame.
bool EncodedAudioFile::encodeHeld(bool all) {
  auto& held = state_->held;
  const auto size = static_cast<std::size_t>(state_->frameSize);
  std::size_t used = 0;
  while (held.size() - used >= size || (all && used < held.size())) {
    const auto count = std::min(size, held.size() - used);
    if (!send(held.data() + used, static_cast<int>(count))) return false;
    used += count;
  }
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

bool EncodedAudioFile::send(const float* samples, int count) {
  AVFrame* frame = state_->frame;
  // The encoder may still hold a reference to the previous buffer, so each frame gets a fresh one
  // rather than overwriting the old.
  av_frame_unref(frame);
  frame->nb_samples = count;
  frame->format = state_->codec->sample_fmt;
  frame->sample_rate = state_->codec->sample_rate;
  if (av_channel_layout_copy(&frame->ch_layout, &state_->codec->ch_layout) < 0) return false;
  if (av_frame_get_buffer(frame, 0) < 0) return false;
  if (state_->codec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
    std::copy(samples, samples + count, reinterpret_cast<float*>(frame->data[0]));
  } else {
    auto* out = reinterpret_cast<std::int16_t*>(frame->data[0]);
    for (int i = 0; i < count; ++i) {
      // Samples come from 16-bit audio; converting back rounds and clamps so that no sample wraps.
      const float scaled = std::clamp(samples[i] * 32768.0f, -32768.0f, 32767.0f);
      out[i] = static_cast<std::int16_t>(std::lrint(scaled));
    }
  }
  // Time stamps count samples, as the codec's time base is one sample: 0, 1024, 2048 and so on.
  frame->pts = state_->nextPts;
  state_->nextPts += count;
  if (avcodec_send_frame(state_->codec, frame) < 0) return false;
  return drainPackets();
}

bool EncodedAudioFile::drainPackets() {
  while (true) {
    const int received = avcodec_receive_packet(state_->codec, state_->packet);
    // Neither is an error: the encoder wants more input, or has been flushed completely.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    av_packet_rescale_ts(state_->packet, state_->codec->time_base, state_->stream->time_base);
    state_->packet->stream_index = state_->stream->index;
    const int written = av_interleaved_write_frame(state_->format, state_->packet);
    av_packet_unref(state_->packet);
    if (written < 0) return false;
  }
}

}  // namespace tallowmere
