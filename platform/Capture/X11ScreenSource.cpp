#include "platform/Capture/X11ScreenSource.hpp"

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/MonotonicSeconds.hpp"
#include "platform/Capture/PixelBufferPool.hpp"
#include "platform/Capture/ScreenPacing.hpp"
#include "platform/Capture/X11Display.hpp"

namespace tallowmere::platform {
// One capture run; shared with its thread so that a handler may stop the source it came from.
struct X11ScreenSource::Run {
  std::mutex lock;  // guards the fields below
  std::condition_variable wake;
  bool stopping = false;
  ScreenSource::ImageHandler onImage;
  ScreenSource::EventHandler onEvent;
  std::thread thread;

  void capture(std::unique_ptr<X11Display> display, X11Monitor monitor, ScreenFormat format, int imagesPerSecond,
               double firstTick) {
    ScreenPacing pacing(imagesPerSecond, firstTick);
    // Enough for the pictures a recording holds at once when it keeps up (the one it shows, one
    // on its way, those the encoder has not taken yet); a stalled one gets new ones.
    PixelBufferPool pictures(keptPictures);
    for (;;) {
      const double tick = pacing.nextTick(base::monotonicSeconds());
      {
        std::unique_lock guard(lock);
        if (wake.wait_until(guard, steadyTime(tick), [&] { return stopping; })) return;
      }
      // A screen that shows what it showed is not grabbed, scaled or handed over again: the
      // recording keeps the last picture in its place until the screen changes.
      if (!pacing.grabs(display->changed())) continue;
      const double at = base::monotonicSeconds();
      auto picture = pictures.take();
      picture->width = format.width;
      picture->height = format.height;
      if (!display->grabInto(monitor, true, *picture)) {
        if (!display->broken()) continue;
        ScreenSource::EventHandler handler;
        {
          std::lock_guard guard(lock);
          handler = onEvent;
        }
        if (handler) handler(ScreenEvent{ScreenEvent::Failed{-1}});
        return;
      }
      ScreenSource::ImageHandler handler;
      {
        std::lock_guard guard(lock);
        handler = onImage;
      }
      if (handler) handler(ScreenImage{std::move(picture), at});
    }
  }

  static constexpr std::size_t keptPictures = 12;

  // CLOCK_MONOTONIC seconds as the steady clock's time (the same clock on Linux).
  static std::chrono::steady_clock::time_point steadyTime(double seconds) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
  }
};

X11ScreenSource::X11ScreenSource(std::optional<std::uint32_t> wanted) : wanted_(wanted) {}

X11ScreenSource::~X11ScreenSource() { stop(); }

std::expected<ScreenFormat, SourceFailure> X11ScreenSource::start(const ScreenQualitySet& quality, ImageHandler onImage,
                                                                  EventHandler onEvent) {
  stop();
  auto display = X11Display::open();
  if (!display) return std::unexpected(SourceFailure{display.error()});
  const auto monitor = chooseMonitor((*display)->monitors(), wanted_);
  if (!monitor) return std::unexpected(SourceFailure{-1});
  if (!(*display)->grab(*monitor, false)) return std::unexpected(SourceFailure{-1});
  const auto format = ScreenFormat::scaled(monitor->width, monitor->height, quality.outputWidth(monitor->width));
  changesOnly_ = (*display)->reportsChanges();

  const int rate = quality.imagesPerSecond;
  const double firstTick = slotHost_ ? ScreenPacing::alignedTick(rate, *slotHost_) : base::monotonicSeconds();
  auto run = std::make_shared<Run>();
  run->onImage = std::move(onImage);
  run->onEvent = std::move(onEvent);
  run->thread =
      std::thread([run, display = std::move(*display), monitor = *monitor, format, rate, firstTick]() mutable {
        run->capture(std::move(display), monitor, format, rate, firstTick);
      });
  run_ = std::move(run);
  return format;
}

void X11ScreenSource::stop() {
  auto run = std::move(run_);
  if (!run) return;
  {
    std::lock_guard guard(run->lock);
    run->stopping = true;
    run->onImage = nullptr;
    run->onEvent = nullptr;
  }
  run->wake.notify_all();
  // A handler may stop the source from the capture thread itself: that thread then ends on its own.
  if (run->thread.get_id() == std::this_thread::get_id())
    run->thread.detach();
  else if (run->thread.joinable())
    run->thread.join();
}

}  // namespace tallowmere::platform
