#include "core/Playback/VideoPlayback.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"

namespace tallowmere {

namespace {

double videoSeconds(base::Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

// The decoding side: what the main thread asks of it (guarded by `lock`) and, on its own
// thread, the opened movie and the pictures decoded ahead.
struct VideoPlayback::Worker {
  struct Opening {
    std::uint64_t load = 0;
    std::optional<std::filesystem::path> movie;
  };
  struct Order {
    std::uint64_t generation = 0;
    std::uint64_t load = 0;
    Move move = Move::seek;
    double time = 0;
  };
  // What `currentTime` reads: a time, or a clock running from an anchor.
  struct Clocked {
    bool running = false;
    double time = 0;
    base::Clock::Duration anchor{};
  };

  explicit Worker(Timing timing) : timing(std::move(timing)) {}

  Timing timing;
  std::function<void(std::function<void(VideoPlayback&)>)> toMain;
  std::function<void()> framesChanged;

  // ---- guarded by `lock`
  std::mutex lock;
  std::condition_variable wake;
  std::optional<Opening> opening;
  std::optional<Order> order;
  std::optional<MovieDecoder::Box> newBox;
  bool stopping = false;
  std::shared_ptr<const VideoFrame> frame;
  Clocked clocked;
  std::int64_t passedBy = 0;
  // The generation of the latest order; a seek of an older one stops between two pictures.
  std::atomic<std::uint64_t> latest{0};

  // ---- the worker thread's own
  std::unique_ptr<MovieDecoder> decoder;
  MovieDecoder::Box box;
  std::deque<VideoFrame> ahead;
  bool playing = false;
  bool atEnd = false;
  Order played;  // the order of the play under way
  base::Clock::Duration playAnchor{};

  void run() {
    std::unique_lock guard(lock);
    for (;;) {
      wake.wait(guard, [this] { return stopping || opening || order || newBox || playing; });
      if (stopping) return;
      if (opening) {
        const Opening next = *std::exchange(opening, std::nullopt);
        guard.unlock();
        open(next);
      } else if (order) {
        const Order next = *std::exchange(order, std::nullopt);
        guard.unlock();
        perform(next);
      } else if (newBox) {
        box = *std::exchange(newBox, std::nullopt);
        guard.unlock();
        // A paused picture is scaled anew; a playing movie's next pictures come in the new size.
        if (!playing && decoder)
          if (auto again = decoder->again(box)) show(std::move(*again), latest.load());
      } else {
        guard.unlock();
        playStep();
      }
      guard.lock();
    }
  }

  void open(const Opening& next) {
    playing = false;
    ahead.clear();
    decoder = next.movie ? MovieDecoder::open(*next.movie) : nullptr;
    {
      std::lock_guard guard(lock);
      frame.reset();
    }
    framesChanged();
    toMain([load = next.load, readable = decoder != nullptr](VideoPlayback& playback) {
      playback.opened(load, readable);
    });
  }

  void perform(const Order& next) {
    playing = false;
    ahead.clear();
    if (next.move == Move::pause) return;
    if (timing.beforeSeek) timing.beforeSeek(next.time);
    auto picture = decoder ? decoder->seek(next.time, box, [this, &next] { return latest.load() != next.generation; })
                           : std::nullopt;
    const bool finished = picture.has_value() && latest.load() == next.generation;
    if (picture) show(std::move(*picture), next.generation);
    if (next.move == Move::seek)
      toMain([next, finished](VideoPlayback& playback) { playback.ended(next.load, next.time, finished); });
    if (next.move != Move::play || !finished) return;
    // The clock runs at rate 1 from the time asked for, which the picture shown lies at or before.
    playing = true;
    atEnd = false;
    played = next;
    playAnchor = timing.clock->uptime();
    std::lock_guard guard(lock);
    if (latest.load() == next.generation) clocked = {true, next.time, playAnchor};
  }

  double movieNow() const { return played.time + videoSeconds(timing.clock->uptime() - playAnchor); }

  void playStep() {
    for (;;) {
      while (ahead.size() < decodeAhead && !atEnd) {
        auto picture = decoder->next(box);
        if (!picture) {
          atEnd = true;
          break;
        }
        ahead.push_back(std::move(*picture));
      }
      if (ahead.empty()) return stopAtEnd();
      // A tenth of a millisecond early counts as due: the clock's readings are rounded.
      const double now = movieNow() + 1e-4;
      if (ahead.front().time > now) {
        const auto wait =
            std::chrono::ceil<base::Clock::Duration>(std::chrono::duration<double>(ahead.front().time - now));
        timing.sleeper->sleep(std::min<base::Clock::Duration>(wait, longestNap));
        return;
      }
      // A late picture gives way to the next one when that is due too.
      if (ahead.size() >= 2 && ahead[1].time <= now) {
        ahead.pop_front();
        std::lock_guard guard(lock);
        ++passedBy;
        continue;
      }
      show(std::move(ahead.front()), played.generation);
      ahead.pop_front();
      return;
    }
  }

  // The movie ran out: it stays on its last picture, paused.
  void stopAtEnd() {
    playing = false;
    const double end = decoder ? movieNow() : played.time;
    std::lock_guard guard(lock);
    if (latest.load() == played.generation) clocked = {false, end, {}};
  }

  void show(VideoFrame picture, std::uint64_t generation) {
    {
      std::lock_guard guard(lock);
      if (latest.load() != generation) return;
      frame = std::make_shared<const VideoFrame>(std::move(picture));
    }
    framesChanged();
  }
};

VideoPlayback::Timing VideoPlayback::realTiming() {
  return {std::make_shared<base::SystemClock>(), std::make_shared<base::ThreadSleeper>(), {}};
}

std::shared_ptr<VideoPlayback> VideoPlayback::make(const std::string& kind, base::MainQueue& mainQueue, Timing timing) {
  auto playback = std::shared_ptr<VideoPlayback>(new VideoPlayback(kind, mainQueue, std::move(timing)));
  std::weak_ptr<VideoPlayback> weak = playback;
  playback->worker_->toMain = [&mainQueue, weak](std::function<void(VideoPlayback&)> work) {
    mainQueue.post([weak, work = std::move(work)] {
      if (auto alive = weak.lock()) work(*alive);
    });
  };
  playback->worker_->framesChanged = [frames = &playback->frames_] { frames->notifyChanged(); };
  playback->thread_ = std::thread([worker = playback->worker_] { worker->run(); });
  return playback;
}

VideoPlayback::VideoPlayback(const std::string& kind, base::MainQueue& mainQueue, Timing timing)
    : mainQueue_(mainQueue),
      notifier_(mainQueue),
      frames_(mainQueue),
      finder_(std::make_unique<base::SerialQueue>("app.tallowmere.video-first-image." + kind)),
      worker_(std::make_shared<Worker>(std::move(timing))) {}

VideoPlayback::~VideoPlayback() {
  {
    std::lock_guard guard(worker_->lock);
    worker_->stopping = true;
  }
  worker_->wake.notify_one();
  if (thread_.joinable()) thread_.join();
  finder_->shutdown();
}

std::optional<VideoPlayback::Stamp> VideoPlayback::stampOf(const std::optional<std::filesystem::path>& movie) {
  if (!movie) return std::nullopt;
  Stamp stamp{*movie, std::nullopt, std::nullopt};
  std::error_code error;
  const auto written = std::filesystem::last_write_time(*movie, error);
  if (!error) stamp.written = written;
  const auto bytes = std::filesystem::file_size(*movie, error);
  if (!error) stamp.bytes = bytes;
  return stamp;
}

void VideoPlayback::load(const std::optional<std::filesystem::path>& movie, double startedAt) {
  auto stamp = stampOf(movie);
  if (stamp == stamp_) return;
  stamp_ = std::move(stamp);
  movie_ = movie;
  ++load_;
  ready_ = false;
  showsImage_ = false;
  held_.reset();
  firstImage_.reset();
  firstImageTime_.reset();
  {
    std::lock_guard guard(worker_->lock);
    // A seek waiting for the old movie is overtaken by the new one.
    const auto overtaken = std::exchange(worker_->order, std::nullopt);
    if (overtaken && overtaken->move == Move::seek) {
      mainQueue_.post([weak = weak_from_this(), time = overtaken->time] {
        if (auto alive = weak.lock()) alive->seekEnded.notify(time, false);
      });
    }
    worker_->opening = Worker::Opening{load_, movie};
    worker_->latest.fetch_add(1);
    worker_->clocked = {};
  }
  worker_->wake.notify_one();
  if (movie) searchFirstImage(*movie, startedAt);
  notifier_.notifyChanged();
}

void VideoPlayback::searchFirstImage(const std::filesystem::path& movie, double startedAt) {
  finder_->async([weak = weak_from_this(), &mainQueue = mainQueue_, worker = worker_, movie, startedAt, load = load_] {
    if (worker->timing.beforeFirstImage) worker->timing.beforeFirstImage(movie);
    auto found = FirstImage::find(movie, startedAt);
    mainQueue.post([weak, load, found = std::move(found)]() mutable {
      auto alive = weak.lock();
      // A result for a movie since replaced is dropped.
      if (!alive || alive->load_ != load || !found) return;
      alive->firstImage_ = std::move(found->image);
      alive->firstImageTime_ = found->time;
      alive->notifier_.notifyChanged();
    });
  });
}

void VideoPlayback::opened(std::uint64_t load, bool readable) {
  if (load != load_ || !readable) return;
  ready_ = true;
  if (const auto held = std::exchange(held_, std::nullopt)) held->play ? play(held->time) : seek(held->time);
}

void VideoPlayback::ended(std::uint64_t load, double seconds, bool finished) {
  seekEnded.notify(seconds, finished);
  if (load != load_ || !finished || showsImage_) return;
  showsImage_ = true;
  notifier_.notifyChanged();
}

void VideoPlayback::order(Move kind, double seconds) {
  std::optional<Worker::Order> overtaken;
  {
    std::lock_guard guard(worker_->lock);
    const auto generation = worker_->latest.fetch_add(1) + 1;
    overtaken = std::exchange(worker_->order, Worker::Order{generation, load_, kind, seconds});
    auto& clocked = worker_->clocked;
    if (kind == Move::pause) {
      if (clocked.running)
        clocked = {false, clocked.time + videoSeconds(worker_->timing.clock->uptime() - clocked.anchor), {}};
    } else {
      clocked = {false, seconds, {}};
    }
  }
  worker_->wake.notify_one();
  // A seek the worker never began is as interrupted as one it broke off.
  if (overtaken && overtaken->move == Move::seek) seekEnded.notify(overtaken->time, false);
}

void VideoPlayback::seek(double seconds) { orderOrHold(Move::seek, seconds); }

void VideoPlayback::play(double seconds) { orderOrHold(Move::play, seconds); }

// Before the movie is open, the last seek or play is held, and ordered once it is.
void VideoPlayback::orderOrHold(Move move, double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  if (!ready_) {
    held_ = Held{seconds, move == Move::play};
    return;
  }
  order(move, seconds);
}

void VideoPlayback::pause() {
  // A play held for the movie to open stays a place to show, no longer a play.
  if (held_) held_->play = false;
  if (ready_) order(Move::pause, 0);
}

double VideoPlayback::currentTime() const {
  std::lock_guard guard(worker_->lock);
  const auto& clocked = worker_->clocked;
  const double time =
      clocked.running ? clocked.time + videoSeconds(worker_->timing.clock->uptime() - clocked.anchor) : clocked.time;
  return std::isfinite(time) ? time : 0;
}

bool VideoPlayback::isPlaying() const {
  std::lock_guard guard(worker_->lock);
  return worker_->clocked.running;
}

std::shared_ptr<const VideoFrame> VideoPlayback::frame() const {
  std::lock_guard guard(worker_->lock);
  return worker_->frame;
}

std::int64_t VideoPlayback::passedBy() const {
  std::lock_guard guard(worker_->lock);
  return worker_->passedBy;
}

void VideoPlayback::setBox(const void* viewer, MovieDecoder::Box box) {
  boxes_[viewer] = box;
  MovieDecoder::Box largest;
  for (const auto& [_, asked] : boxes_) {
    largest.width = std::max(largest.width, asked.width);
    largest.height = std::max(largest.height, asked.height);
  }
  {
    std::lock_guard guard(worker_->lock);
    worker_->newBox = largest;
  }
  worker_->wake.notify_one();
}

void VideoPlayback::forgetBox(const void* viewer) {
  if (boxes_.erase(viewer) == 0) return;
  if (boxes_.empty()) return;  // the last box stays: nobody paints meanwhile
  const auto any = boxes_.begin();
  setBox(any->first, any->second);
}

}  // namespace tallowmere
