/*
 * Finds how long a sound file in memory plays by decoding it whole and counting samples. FFmpeg
 * pulls the bytes through a read and a seek callback that share one cursor; packets of the chosen
 * stream go to the decoder, whose frames are counted after each packet and once more after a final
 * flush. Smart pointers own the FFmpeg objects, and their order of declaration sets the order of
 * release.
 */
#include "core/ServiceRules/DecodedAudio.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace tallowmere::DecodedAudio {

namespace {

// The bytes read from memory by the demuxer, through its own callbacks: no file or address opens.
struct MemoryReading {
  base::ByteView bytes;
  std::size_t at = 0;
};

// Copies what is left, up to the size asked, and moves the cursor on by as much. With 10 bytes
// left and room for 65536 it gives 10, then AVERROR_EOF, the code by which libavformat knows the
// end.
int decodedAudioRead(void* opaque, std::uint8_t* into, int size) {
  auto& reading = *static_cast<MemoryReading*>(opaque);
  const std::size_t left = reading.bytes.size() - reading.at;
  if (left == 0) return AVERROR_EOF;
  const std::size_t count = std::min(left, static_cast<std::size_t>(size));
  std::memcpy(into, reading.bytes.data() + reading.at, count);
  reading.at += count;
  return static_cast<int>(count);
}

std::int64_t decodedAudioSeek(void* opaque, std::int64_t offset, int whence) {
  auto& reading = *static_cast<MemoryReading*>(opaque);
  const auto size = static_cast<std::int64_t>(reading.bytes.size());
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
  std::int64_t from = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      from = 0;
      break;
    case SEEK_CUR:
      from = static_cast<std::int64_t>(reading.at);
      break;
    case SEEK_END:
      from = size;
      break;
    default:
      return -1;
  }
  // Bounding the offset first keeps the sum below from overflowing. With 100 bytes and the cursor
  // at 40, a step of 70 gives 110 and is refused with the cursor unmoved; a step of 60 lands on
  // the end, where the next read reports EOF.
  if (offset > size || offset < -size) return -1;
  const std::int64_t to = from + offset;
  if (to < 0 || to > size) return -1;
  reading.at = static_cast<std::size_t>(to);
  return to;
}

struct IOFree {
  void operator()(AVIOContext* io) const {
    if (!io) return;
    // libavformat may have replaced the buffer it was given, so the one the context holds now is
    // freed, before the context itself goes.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct FormatClose {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Every frame the decoder has ready: the samples they hold, or none when decoding failed.
bool decodedAudioDrain(AVCodecContext* codec, AVFrame* frame, std::int64_t& samples) {
  while (true) {
    const int received = avcodec_receive_frame(codec, frame);
    // The decoder wants another packet, or has been flushed: both end a drain well.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    samples += frame->nb_samples;
    av_frame_unref(frame);
  }
}

}  // namespace

std::optional<double> seconds(base::ByteView file) {
  constexpr int bufferSize = 1 << 16;
  // Declared before io and format so that it outlives them: the callbacks keep its address.
  MemoryReading reading{file, 0};
  auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
  if (!buffer) return std::nullopt;
  std::unique_ptr<AVIOContext, IOFree> io(
      avio_alloc_context(buffer, bufferSize, 0, &reading, decodedAudioRead, nullptr, decodedAudioSeek));
  if (!io) {
    av_free(buffer);
    return std::nullopt;
  }
  AVFormatContext* opened = avformat_alloc_context();
  if (!opened) return std::nullopt;
  opened->pb = io.get();
  // With this flag, closing the format leaves pb alone and io stays its only owner.
  opened->flags |= AVFMT_FLAG_CUSTOM_IO;
  // The MPEG-4 demuxer alone, every packet read whatever the file's edit list hides.
  const AVInputFormat* mpeg4 = av_find_input_format("mp4");
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
  av_dict_set(&options, "ignore_editlist", "1", 0);
  const int status = avformat_open_input(&opened, nullptr, mpeg4, &options);
  av_dict_free(&options);
  if (status < 0) return std::nullopt;  // the context is freed on failure
  std::unique_ptr<AVFormatContext, FormatClose> format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return std::nullopt;
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return std::nullopt;
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder) return std::nullopt;
  std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0) return std::nullopt;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0 || codec->sample_rate <= 0) return std::nullopt;

  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!packet || !frame) return std::nullopt;
  std::int64_t samples = 0;
  int read = 0;
  // Draining after each packet leaves the decoder room for the next, so a send is not refused for
  // being full.
  while ((read = av_read_frame(format.get(), packet.get())) >= 0) {
    const bool ours = packet->stream_index == stream;
    const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
    av_packet_unref(packet.get());
    if (sent < 0 || !decodedAudioDrain(codec.get(), frame.get(), samples)) return std::nullopt;
  }
  // Any other code means reading broke off, and a partial length is not given.
  if (read != AVERROR_EOF) return std::nullopt;
  // The null packet starts the flush that brings out frames the decoder still held back.
  if (avcodec_send_packet(codec.get(), nullptr) < 0 || !decodedAudioDrain(codec.get(), frame.get(), samples))
    return std::nullopt;
  if (samples == 0) return std::nullopt;
  // An encoder puts a frame of priming before the audio and pads its last frame: neither is sound.
  const std::int64_t codecOwn = 2 * std::max(codec->frame_size, 0);
  return static_cast<double>(std::max<std::int64_t>(0, samples - codecOwn)) / codec->sample_rate;
}

void quietLibraryMessages() { av_log_set_level(AV_LOG_QUIET); }

}  // namespace tallowmere::DecodedAudio
