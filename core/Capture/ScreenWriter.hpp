#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "base/Files.hpp"
#include "core/Capture/PixelBuffer.hpp"
#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/ScreenQualitySet.hpp"

namespace tallowmere {

// Writes one H.264 movie ("screen.mp4", "camera.mp4") from the pictures of a video lane.
//
// The movie is High profile without B-frames, with a key frame at least every 4 s, the
// average and peak data rates of the quality set (no second of video above peak / 8 bytes),
// on a track timescale of 600. It is written as a fragmented MP4, a fragment at least every
// 2 s, so a crash leaves a file that plays up to its last fragment.
//
// Times are recording seconds: a picture appended at second t is shown at t in the movie.
// Scaling and encoding run on a thread of the writer's own; `append` only hands the picture
// over, waiting at most 100 ms (or less, as the caller says) when the encoder is behind.
class ScreenWriter final {
 public:
  enum class Failure { couldNotStart };

  static constexpr int timescale = 600;
  static constexpr double keyFrameSeconds = 4.0;
  static constexpr double fragmentSeconds = 2.0;

  // The encoder settings the quality set gives.
  struct Settings {
    int width = 0;
    int height = 0;
    int imagesPerSecond = 0;
    int averageBitRate = 0;
    int keyFrameImages = 0;      // images per second x 4
    int peakBytesPerSecond = 0;  // the data-rate limit: peak bits / 8 in any one second
    // Threads of the encoder: one for each twice the pixels a second of 1280 x 720 at 15, at
    // most 4. One such thread keeps up with time several times over; more of them, each with a
    // slice of every picture, only wake together at every picture and make the recording's other
    // threads wait, its screen grabs among them.
    int encoderThreads = 1;
    bool operator==(const Settings&) const = default;
  };
  static Settings settingsFor(const ScreenFormat& format, const ScreenQualitySet& quality);

  // Replaces any file at `url`.
  [[nodiscard]] static std::expected<std::unique_ptr<ScreenWriter>, Failure> create(const base::files::Path& url,
                                                                                    const ScreenFormat& format,
                                                                                    const ScreenQualitySet& quality,
                                                                                    double finishBound);
  ~ScreenWriter();
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // The longest an `append` waits for a busy encoder.
  static constexpr std::chrono::milliseconds handOverWait{100};

  // False when finished, failed, not later than the last picture, or the encoder stayed busy
  // for `longestWait`.
  bool append(std::shared_ptr<const PixelBuffer> picture, double at,
              std::chrono::nanoseconds longestWait = handOverWait);
  // Ends the movie at the later of `at` and the last picture; false only when the file was not
  // finished within the bound. A second call returns true at once.
  bool finish(std::optional<double> at);
  // Stops writing without finishing the movie (a discarded recording): what reached the disk
  // stays as it is. Waits at most the finish bound for the encoder thread.
  void cancel();
  // The file's present size; 0 when it cannot be read.
  std::int64_t bytes() const;
  // The encoder or the file failed; every append is refused from then on.
  bool hasFailed() const;
  std::int64_t images() const { return images_; }

 private:
  struct Shared;
  explicit ScreenWriter(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::optional<double> lastTime_;
  std::int64_t images_ = 0;
  bool finished_ = false;
};

}  // namespace tallowmere
