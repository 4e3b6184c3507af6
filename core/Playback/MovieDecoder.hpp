#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tallowmere {

// One picture of a movie, scaled for the view that shows it: bytes blue, green, red, alpha in
// that order (what a painter copies without converting on the machines we run on), rows from
// the top, no padding.
struct VideoFrame {
  double time = 0;  // seconds of the movie
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

// Reads the pictures of one movie's video track (a screen or camera movie: a plain MP4 file with
// H.264 pictures). Blocking file and decoding work, for one thread at a time.
class MovieDecoder {
 public:
  // The box a picture is scaled into, its shape kept; 0 by 0 keeps the movie's own size.
  struct Box {
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
  };
  // Asked between two decoded pictures of a seek: true stops the seek.
  using Superseded = std::function<bool()>;

  // Nothing when the file is no readable movie of that kind.
  static std::unique_ptr<MovieDecoder> open(const std::filesystem::path& movie);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // The time of the movie's first picture.
  double firstTime() const { return firstTime_; }

  // The picture on screen at that time: the last one at or before it, or the first picture when
  // the time lies before it. Decodes from the key frame before the time, or on from the picture
  // last given when no key frame lies between. Nothing when the movie breaks off, or when
  // `superseded` stopped it; the next call then seeks afresh.
  std::optional<VideoFrame> seek(double seconds, Box box, const Superseded& superseded = {});
  // The picture after the one last given; nothing at the end of the movie.
  std::optional<VideoFrame> next(Box box);
  // The picture last given, scaled again into another box.
  std::optional<VideoFrame> again(Box box);

  // The size a picture of the movie takes in that box.
  static Box fitted(Box picture, Box box);

 private:
  struct Parts;
  explicit MovieDecoder(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
  double firstTime_ = 0;
};

}  // namespace tallowmere
