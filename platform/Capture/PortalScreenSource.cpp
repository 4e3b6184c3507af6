#include "platform/Capture/PortalScreenSource.hpp"

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/Capture/PipeWireScreenStream.hpp"
#include "platform/Capture/PixelScaling.hpp"
#include "platform/Capture/ScreenCastPortal.hpp"

namespace tallowmere::platform {
namespace {

std::int32_t statusOf(ScreenCastPortal::Failure failure) {
  switch (failure) {
    case ScreenCastPortal::Failure::noPortal:
      return -ENOTSUP;
    case ScreenCastPortal::Failure::refused:
      return -EACCES;
    case ScreenCastPortal::Failure::timedOut:
      return -ETIMEDOUT;
    case ScreenCastPortal::Failure::failed:
      break;
  }
  return -EIO;
}

}  // namespace

// One share: the portal's session, the stream and the handlers. Pictures arrive on the stream's
// thread; the handlers are copied under the lock and called after it, so they may stop the source.
struct PortalScreenSource::Run {
  std::mutex lock;
  ScreenSource::ImageHandler onImage;
  ScreenSource::EventHandler onEvent;
  ScreenFormat format;
  double interval = 0;
  double nextDue = 0;
  std::shared_ptr<void> portalSession;
  std::unique_ptr<PipeWireScreenStream> stream;

  // A handler that stopped its own source may hold the last reference: the stream's thread cannot
  // end itself, so another thread takes the stream down.
  ~Run() {
    if (stream && stream->onOwnThread()) std::thread([doomed = std::move(stream)] {}).detach();
  }

  void picture(const std::uint8_t* pixels, int width, int height, int bytesPerRow, double at) {
    ScreenSource::ImageHandler handler;
    {
      std::lock_guard guard(lock);
      // The desktop sends pictures when the screen changes, often faster than the quality's rate.
      if (!onImage || at < nextDue) return;
      // Keep the cadence; after a pause, start it again from this picture.
      nextDue = nextDue + interval < at ? at + interval : nextDue + interval;
      handler = onImage;
    }
    auto scaled = scalePixels(pixels, width, height, bytesPerRow, format.width, format.height);
    handler(ScreenImage{std::make_shared<const PixelBuffer>(std::move(scaled)), at});
  }

  void ended(int status) {
    ScreenSource::EventHandler handler;
    {
      std::lock_guard guard(lock);
      handler = std::exchange(onEvent, nullptr);
      onImage = nullptr;
    }
    if (!handler) return;
    // The granted node goes away when the person ends the share from the desktop.
    if (status == -EPIPE)
      handler(ScreenEvent{ScreenEvent::PermissionRevoked{}});
    else
      handler(ScreenEvent{ScreenEvent::Failed{status}});
  }
};

PortalScreenSource::PortalScreenSource(std::shared_ptr<ScreenShareToken> token, int choiceSeconds)
    : token_(std::move(token)), choiceSeconds_(choiceSeconds) {}

PortalScreenSource::~PortalScreenSource() { stop(); }

std::expected<ScreenFormat, SourceFailure> PortalScreenSource::start(const ScreenQualitySet& quality,
                                                                     ImageHandler onImage, EventHandler onEvent) {
  stop();
  auto grant = ScreenCastPortal::ask(choiceSeconds_, token_->value());
  if (!grant) return std::unexpected(SourceFailure{statusOf(grant.error())});
  token_->keep(grant->restoreToken);

  auto run = std::make_shared<Run>();
  run->portalSession = grant->connection;
  std::weak_ptr<Run> weak = run;
  auto stream = PipeWireScreenStream::open(
      grant->pipeWire, grant->node,
      [weak](const std::uint8_t* pixels, int width, int height, int bytesPerRow, double at) {
        if (auto alive = weak.lock()) alive->picture(pixels, width, height, bytesPerRow, at);
      },
      [weak](int status) {
        if (auto alive = weak.lock()) alive->ended(status);
      });
  if (!stream) return std::unexpected(SourceFailure{stream.error()});
  const auto size = (*stream)->negotiatedSize(3);
  if (!size) return std::unexpected(SourceFailure{-ETIMEDOUT});

  run->format = ScreenFormat::scaled(size->width, size->height, quality.outputWidth(size->width));
  run->interval = 1.0 / std::max(1, quality.imagesPerSecond);
  {
    std::lock_guard guard(run->lock);
    run->onImage = std::move(onImage);
    run->onEvent = std::move(onEvent);
  }
  run->stream = std::move(*stream);
  run_ = std::move(run);
  return run_->format;
}

void PortalScreenSource::stop() {
  auto run = std::move(run_);
  if (!run) return;
  {
    std::lock_guard guard(run->lock);
    run->onImage = nullptr;
    run->onEvent = nullptr;
  }
  run->stream->stop();
}

}  // namespace tallowmere::platform
