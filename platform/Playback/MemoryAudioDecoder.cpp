/*
 * Demuxes, decodes and resamples an MPEG-4 file with FFmpeg, reading it from memory through custom
 * I/O callbacks. `decodeMPEG4Audio` sends each packet of the chosen audio stream to the decoder;
 * `receiveFrames` takes out the frames that are ready, and `appendResampled` converts them to mono
 * floats at the end of the result. At the end of the input the decoder is drained first and the
 * resampler second. `DecodingHandles` owns the FFmpeg objects, so each early return releases what
 * exists by then.
 */
#include "platform/Playback/MemoryAudioDecoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace tallowmere::platform {

namespace {

struct MemoryReading {
  std::span<const std::uint8_t> bytes;
  // Stays between 0 and the size: reads advance it by what they copied, and seeks outside that
  // range are refused.
  std::int64_t at = 0;
};

int readMemory(void* opaque, std::uint8_t* into, int most) {
  auto& reading = *static_cast<MemoryReading*>(opaque);
  const auto left = std::int64_t(reading.bytes.size()) - reading.at;
  // FFmpeg expects this code at the end of the data, not a count of 0.
  if (left <= 0) return AVERROR_EOF;
  const auto count = std::min<std::int64_t>(left, most);
  std::memcpy(into, reading.bytes.data() + reading.at, std::size_t(count));
  reading.at += count;
  return int(count);
}

std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence) {
  auto& reading = *static_cast<MemoryReading*>(opaque);
  const auto size = std::int64_t(reading.bytes.size());
  // A question for the total size, which must not move the position.
  if (whence & AVSEEK_SIZE) return size;
  std::int64_t to = offset;
  // The mask drops flag bits such as `AVSEEK_FORCE` that FFmpeg may add to the origin.
  if ((whence & 3) == SEEK_CUR)
    to = reading.at + offset;
  else if ((whence & 3) == SEEK_END)
    to = size + offset;
  // Seeking exactly to the end is allowed; the next read then reports the end of the file.
  if (to < 0 || to > size) return -1;
  reading.at = to;
  return to;
}

struct DecodingHandles {
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // The free functions accept null, so a partly filled set is fine. The format context goes before
  // the I/O context it reads through. The buffer is freed through `io->buffer` because FFmpeg may
  // have replaced the one first passed in.
  ~DecodingHandles() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

// Grows `out` by the resampler's upper bound, converts straight into the new space and cuts off
// what was not filled. A 1024-sample frame at 24 kHz becomes about 2048 samples at 48 kHz. A null
// frame feeds nothing and takes out what the resampler still holds back.
bool appendResampled(DecodingHandles& h, const AVFrame* frame, std::vector<float>& out) {
  const int room = swr_get_out_samples(h.resampler, frame ? frame->nb_samples : 0);
  if (room <= 0) return true;
  const auto start = out.size();
  out.resize(start + std::size_t(room));
  auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
  const int made =
      swr_convert(h.resampler, &target, room, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                  frame ? frame->nb_samples : 0);
  if (made < 0) return false;
  out.resize(start + std::size_t(made));
  return true;
}

bool receiveFrames(DecodingHandles& h, std::vector<float>& out) {
  while (true) {
    const int status = avcodec_receive_frame(h.codec, h.frame);
    // The decoder wants more input or is fully drained; both are normal ends of this loop.
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    const bool ok = appendResampled(h, h.frame, out);
    av_frame_unref(h.frame);
    if (!ok) return false;
  }
}

}  // namespace

std::optional<DecodedAudio> decodeMPEG4Audio(std::span<const std::uint8_t> bytes, int sampleRate) {
  if (bytes.empty() || sampleRate <= 0) return std::nullopt;
  const AVInputFormat* mp4 = av_find_input_format("mp4");
  if (!mp4) return std::nullopt;
  // Declared before the handles so that it is destroyed after them: the I/O context keeps a
  // pointer to it.
  MemoryReading reading{bytes};
  DecodingHandles h;
  constexpr int bufferSize = 64 * 1024;
  auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
  if (!buffer) return std::nullopt;
  h.io = avio_alloc_context(buffer, bufferSize, 0, &reading, readMemory, nullptr, seekMemory);
  if (!h.io) {
    // Until the context exists nothing else owns the buffer; afterwards the handles' destructor
    // frees it.
    av_free(buffer);
    return std::nullopt;
  }
  h.format = avformat_alloc_context();
  if (!h.format) return std::nullopt;
  h.format->pb = h.io;
  h.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "", 0);
  av_dict_set(&options, "enable_drefs", "0", 0);
  // On failure FFmpeg frees the format context and sets the pointer to null, so the destructor
  // does not free it again.
  const int opened = avformat_open_input(&h.format, nullptr, mp4, &options);
  av_dict_free(&options);
  if (opened < 0) return std::nullopt;
  if (avformat_find_stream_info(h.format, nullptr) < 0) return std::nullopt;
  const int stream = av_find_best_stream(h.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return std::nullopt;
  const auto* parameters = h.format->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder) return std::nullopt;
  h.codec = avcodec_alloc_context3(decoder);
  if (!h.codec || avcodec_parameters_to_context(h.codec, parameters) < 0 ||
      avcodec_open2(h.codec, decoder, nullptr) < 0)
    return std::nullopt;
  if (h.codec->sample_rate <= 0) return std::nullopt;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (swr_alloc_set_opts2(&h.resampler, &mono, AV_SAMPLE_FMT_FLT, sampleRate, &h.codec->ch_layout, h.codec->sample_fmt,
                          h.codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(h.resampler) < 0)
    return std::nullopt;
  h.packet = av_packet_alloc();
  h.frame = av_frame_alloc();
  if (!h.packet || !h.frame) return std::nullopt;

  DecodedAudio decoded{sampleRate, {}};
  while (av_read_frame(h.format, h.packet) >= 0) {
    const bool ours = h.packet->stream_index == stream;
    // Packets of other streams are skipped but still released below, since each read fills the
    // same packet anew.
    const int sent = ours ? avcodec_send_packet(h.codec, h.packet) : 0;
    av_packet_unref(h.packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return std::nullopt;
    if (ours && !receiveFrames(h, decoded.samples)) return std::nullopt;
  }
  // A null packet puts the decoder into draining, so that frames it held back come out. They must
  // pass through the resampler before that is flushed in turn.
  avcodec_send_packet(h.codec, nullptr);
  if (!receiveFrames(h, decoded.samples) || !appendResampled(h, nullptr, decoded.samples)) return std::nullopt;
  if (decoded.samples.empty()) return std::nullopt;
  return decoded;
}

}  // namespace tallowmere::platform
