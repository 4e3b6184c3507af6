#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/Listeners.hpp"
#include "base/QueueDeclarations.hpp"
#include "core/Playback/FirstImage.hpp"
#include "core/Playback/MovieDecoder.hpp"
#include "core/Playback/VideoSurface.hpp"

namespace tallowmere {

// The silent player of one kind of movie, the screen's or the camera's, that the video pane and
// the video window show and a `VideoFollower` keeps at the playhead (the record's sound is the
// record player's). The program makes one for each kind and keeps it for its whole run.
//
// Its state lives on the main thread; the decoding runs on a worker thread of its own: an exact
// seek decodes from the key frame before the time to the last picture at or before it, scaled
// there to the largest box a view asked for, so painting only copies the picture. Every order
// raises a generation: a seek overtaken by a later order is interrupted between two pictures,
// and of a run of seeks (a scrub) only the latest is carried out. Playing is an exact seek, then
// a clock at rate 1 over a few pictures decoded ahead; a picture whose successor is already due
// is passed by. The first picture at or after the movie's start is searched on a queue of its own.
class VideoPlayback final : public VideoSurface, public std::enable_shared_from_this<VideoPlayback> {
 public:
  // The worker's clock and its naps, so tests play without waiting.
  struct Timing {
    std::shared_ptr<const base::Clock> clock;
    std::shared_ptr<base::Sleeper> sleeper;
    // Called on the worker as it begins each exact seek, with the time sought; tests hold the
    // worker there to overtake a seek for certain.
    std::function<void(double)> beforeSeek;
    // Called on the first-picture queue as each search begins, with the movie searched; tests
    // hold a search there to make its result come late.
    std::function<void(const std::filesystem::path&)> beforeFirstImage{};
  };
  static Timing realTiming();
  static constexpr std::size_t decodeAhead = 3;
  // The longest the worker naps before it looks at new orders again while playing.
  static constexpr std::chrono::milliseconds longestNap{10};

  // `kind` names the worker's threads ("screen", "camera").
  static std::shared_ptr<VideoPlayback> make(const std::string& kind, base::MainQueue& mainQueue,
                                             Timing timing = realTiming());
  ~VideoPlayback() override;
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  // Loads that movie, or none, and searches its first picture from `startedAt`. The same file
  // unchanged since it was loaded is left as it is; a file written anew at the same path, or
  // one that appeared or went, is loaded again. Seeks and plays asked before the movie is open
  // are held, the last one wins, and carried out once it is.
  void load(const std::optional<std::filesystem::path>& movie, double startedAt);
  // Shows the picture at that time, paused.
  void seek(double seconds) override;
  // Plays from that time, unless a pause or seek comes first.
  void play(double seconds) override;
  void pause() override;
  // The movie's time: the playing clock, or the time last sought; 0 with no movie.
  double currentTime() const override;

  const std::optional<std::filesystem::path>& movie() const { return movie_; }
  // False after each load; true once a seek on the loaded movie finished, so a real picture shows.
  bool showsImage() const { return showsImage_; }
  const std::optional<FirstImage::Picture>& firstImage() const { return firstImage_; }
  std::optional<double> firstImageTime() const { return firstImageTime_; }
  bool isPlaying() const;
  // Told on the main thread when a seek ends: finished, or interrupted by a later order.
  base::Listeners<double, bool> seekEnded;  // seconds, finished
  // Observers hear when the movie loaded, `showsImage` or the first picture changed.
  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return notifier_.observe(std::move(observer));
  }

  // The picture to paint now (none before the first seek of a movie), and its changes.
  std::shared_ptr<const VideoFrame> frame() const;
  [[nodiscard]] base::Observation observeFrames(std::function<void()> observer) {
    return frames_.observe(std::move(observer));
  }
  // Each view showing the movie says the box it paints into; pictures are scaled to fit the
  // largest one asked for.
  void setBox(const void* viewer, MovieDecoder::Box box);
  void forgetBox(const void* viewer);
  // Pictures passed by while playing because the clock was past them, since the process began.
  std::int64_t passedBy() const;

 private:
  struct Worker;
  // The file facts that tell a movie written anew at the same path.
  struct Stamp {
    std::filesystem::path path;
    std::optional<std::filesystem::file_time_type> written;
    std::optional<std::uintmax_t> bytes;
    bool operator==(const Stamp&) const = default;
  };
  enum class Move { seek, play, pause };
  struct Held {
    double time = 0;
    bool play = false;
  };

  VideoPlayback(const std::string& kind, base::MainQueue& mainQueue, Timing timing);
  static std::optional<Stamp> stampOf(const std::optional<std::filesystem::path>& movie);
  void opened(std::uint64_t load, bool readable);
  void ended(std::uint64_t load, double seconds, bool finished);
  void order(Move move, double seconds);
  void orderOrHold(Move move, double seconds);
  void searchFirstImage(const std::filesystem::path& movie, double startedAt);

  base::MainQueue& mainQueue_;
  base::ChangeNotifier notifier_;
  base::ChangeNotifier frames_;
  std::optional<std::filesystem::path> movie_;
  std::optional<Stamp> stamp_;
  std::uint64_t load_ = 0;
  bool ready_ = false;
  bool showsImage_ = false;
  std::optional<Held> held_;
  std::optional<FirstImage::Picture> firstImage_;
  std::optional<double> firstImageTime_;
  std::map<const void*, MovieDecoder::Box> boxes_;
  std::unique_ptr<base::SerialQueue> finder_;
  std::shared_ptr<Worker> worker_;
  std::thread thread_;
};

}  // namespace tallowmere
