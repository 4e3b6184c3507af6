/*
 * Finds a movie's picture through FirstImage and encodes its RGBA pixels as a PNG with libavcodec,
 * entirely in memory. Each failing step ends in nothing instead of partial bytes.
 */
#include "core/Library/Media/StillFrame.hpp"

#include <algorithm>
#include <cstring>
extern "C" {
#include <libavcodec/avcodec.h>
}

#include "core/Capture/FFmpegPointers.hpp"

namespace tallowmere::StillFrame {

std::optional<base::Bytes> png(const FirstImage::Picture& picture) {
  // Four bytes a pixel with no padding: a 3 by 2 picture must bring exactly 24. The row copies
  // below rely on this.
  if (picture.width < 1 || picture.height < 1 ||
      picture.rgba.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4)
    return std::nullopt;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!encoder) return std::nullopt;
  ffmpeg::CodecPointer codec(avcodec_alloc_context3(encoder));
  auto frame = ffmpeg::newFrame();
  auto packet = ffmpeg::newPacket();
  if (!codec || !frame || !packet) return std::nullopt;
  codec->width = picture.width;
  codec->height = picture.height;
  codec->pix_fmt = AV_PIX_FMT_RGBA;
  codec->time_base = AVRational{1, 1};
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return std::nullopt;
  frame->width = picture.width;
  frame->height = picture.height;
  frame->format = AV_PIX_FMT_RGBA;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return std::nullopt;
  const std::size_t row = std::size_t(picture.width) * 4;
  // Copied row by row because linesize may exceed width * 4 for alignment, while the source rows
  // are packed.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], picture.rgba.data() + std::size_t(y) * row,
                row);
  // The null frame marks the end of input, so the encoder gives out a packet it may still hold
  // back.
  if (avcodec_send_frame(codec.get(), frame.get()) < 0 || avcodec_send_frame(codec.get(), nullptr) < 0)
    return std::nullopt;
  if (avcodec_receive_packet(codec.get(), packet.get()) < 0) return std::nullopt;
  return base::Bytes(packet->data, packet->data + packet->size);
}

std::optional<base::Bytes> at(const std::filesystem::path& movie, double second) {
  // NaN becomes 0 too, since std::max keeps its first argument when the comparison fails.
  const auto found = FirstImage::find(movie, std::max(0.0, second));
  if (!found) return std::nullopt;
  return png(found->image);
}

}  // namespace tallowmere::StillFrame
