/*
 * Decodes a whole audio file to measure it, so that tests can check written files without the code
 * that wrote them. Packets are read one by one, their sizes summed and their frames decoded at
 * once for the sample count and the peak; nothing of the audio itself is kept.
 */
#include "core/Transcription/Audio/tests/AudioFileReader.hpp"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tallowmere::testing {

namespace {

// Reads the first plane only, which is the whole signal for mono. 16-bit samples are divided by
// 32768, so 8000 gives about 0.244. Other sample formats give 0.
double peakOf(const AVFrame* frame) {
  double peak = 0;
  const int count = frame->nb_samples;
  switch (frame->format) {
    case AV_SAMPLE_FMT_FLTP:
    case AV_SAMPLE_FMT_FLT:
      for (int i = 0; i < count; ++i)
        peak = std::max(peak, double(std::fabs(reinterpret_cast<float*>(frame->data[0])[i])));
      break;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
      for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(reinterpret_cast<std::int16_t*>(frame->data[0])[i] / 32768.0));
      break;
    default:
      break;
  }
  return peak;
}

}  // namespace

std::optional<DecodedAudio> decodeAudioFile(const std::filesystem::path& path) {
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return std::nullopt;
  // Stays empty unless the decoder opens; every path from here on runs through the frees at the
  // end.
  std::optional<DecodedAudio> result;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    const AVCodecParameters* p = format->streams[0]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (codec && avcodec_parameters_to_context(codec, p) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0) {
      DecodedAudio audio{avcodec_get_name(p->codec_id), format->iformat->name, p->sample_rate,
                         p->ch_layout.nb_channels};
      std::int64_t payloadBytes = 0;
      // Takes frames until the decoder has no more to give for now, since one packet need not
      // match one frame.
      auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
          audio.samples += frame->nb_samples;
          audio.peak = std::max(audio.peak, peakOf(frame));
          av_frame_unref(frame);
        }
      };
      while (av_read_frame(format, packet) >= 0) {
        payloadBytes += packet->size;
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        receive();
      }
      // A null packet ends the input, so the decoder hands out the frames it still holds.
      avcodec_send_packet(codec, nullptr);
      receive();
      // For example, 2,400,000 bytes over 600 s are 32000 bits per second.
      if (audio.seconds() > 0) audio.payloadBitsPerSecond = double(payloadBytes) * 8 / audio.seconds();
      result = audio;
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return result;
}

}  // namespace tallowmere::testing
