/*
 * Runs screen sharing through the capture engine against a mock portal, with pictures from a
 * producer on a private PipeWire daemon. The fixture first brings up bus, daemon and producer,
 * then gives the portal the producer's node to hand out. A test asks for permission, makes a
 * source from the engine and starts it with the handlers of Shown. Shown stores images and events
 * under one mutex, and the test waits on both through a condition of its own.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/Capture/ScreenQualitySet.hpp"
#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Capture/tests/MockLogind.hpp"
#include "platform/Capture/tests/MockPortal.hpp"
#include "platform/Capture/tests/PipeWireDaemon.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform {
namespace {

using testing::MockPortal;
using testing::PictureProducer;
using testing::PipeWireDaemon;
using testing::PrivateBus;

class Shown {
 public:
  ScreenSource::ImageHandler imageHandler() {
    return [this](const ScreenImage& image) {
      std::lock_guard guard(mutex_);
      images_.push_back(image);
      changed_.notify_all();
    };
  }
  ScreenSource::EventHandler eventHandler() {
    return [this](const ScreenEvent& event) {
      std::lock_guard guard(mutex_);
      events_.push_back(event);
      changed_.notify_all();
    };
  }
  // The condition runs with the mutex held and sees both lists, so it must not call received(),
  // which takes the same mutex.
  template <typename Ready>
  bool waitUntil(Ready ready) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return ready(images_, events_); });
  }
  std::vector<ScreenImage> received() const {
    std::lock_guard guard(mutex_);
    return images_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ScreenImage> images_;
  std::vector<ScreenEvent> events_;
};

// A desktop without X11: a portal on the session bus that grants a node of a private PipeWire.
class PortalDesktop : public ::testing::Test {
 public:
  void SetUp() override {
    // Takes away the display of the machine that runs the test, so that the engine has to go
    // through the portal.
    environment.set("DISPLAY", nullptr);
    ASSERT_TRUE(bus.ready());
    ASSERT_TRUE(daemon.ready());
    producer = std::make_unique<PictureProducer>(640, 400, SPA_VIDEO_FORMAT_BGRx, colour);
    auto node = producer->node();
    ASSERT_TRUE(node);
    producer->linkToScreenReaders();
    portal = std::make_unique<MockPortal>();
    portal->version = 4;
    portal->node = *node;
    portal->pipeWireConnection = [this] { return daemon.connection(); };
    ASSERT_TRUE(portal->ready());
  }

  bool permissionGiven(LinuxCaptureEngine& engine) {
    engine.requestScreenPermission();
    // Polled, because the portal's answer may come after the request has returned.
    return testsupport::eventually([&] { return engine.screenPermission() == ScreenPermission::allowed; });
  }

  std::uint8_t colour[4] = {30, 60, 90, 0};
  // Members are destroyed from the bottom up: the portal goes first, then the producer and its
  // daemon, then the bus, and the environment is put back last.
  testsupport::EnvironmentOverride environment;
  PrivateBus bus{PrivateBus::Kind::session};
  PipeWireDaemon daemon;
  std::unique_ptr<PictureProducer> producer;
  std::unique_ptr<MockPortal> portal;
};

TEST_F(PortalDesktop, TheScreenNeedsTheChoiceFirstThenSharesStartFromIt) {
  LinuxCaptureEngine engine;
  EXPECT_EQ(engine.screenPermission(), ScreenPermission::notGranted);
  // Without permission there is no source at all, so callers must check for null.
  EXPECT_EQ(engine.makeScreenSource(), nullptr);
  ASSERT_TRUE(permissionGiven(engine));
  EXPECT_EQ(portal->askedRestoreToken, std::nullopt);  // the first time the person chooses

  auto source = engine.makeScreenSource();
  ASSERT_NE(source, nullptr);
  Shown shown;
  auto quality = ScreenQualitySet::of(ScreenQuality::smallest);
  // Half the producer's 640 pixels; the height follows the display's shape, 400 * 320 / 640 = 200.
  quality.width = 320;
  quality.imagesPerSecond = 5;
  auto format = source->start(quality, shown.imageHandler(), shown.eventHandler());
  ASSERT_TRUE(format.has_value()) << format.error().status;
  EXPECT_EQ(portal->askedRestoreToken, "token-1");  // no dialog: the remembered choice
  EXPECT_EQ(format->displayWidth, 640);
  EXPECT_EQ(format->displayHeight, 400);
  EXPECT_EQ(format->width, 320);
  EXPECT_EQ(format->height, 200);
  ASSERT_TRUE(shown.waitUntil([](const auto& images, const auto&) { return images.size() >= 4; }));
  source->stop();

  auto images = shown.received();
  for (const auto& image : images) {
    const auto& picture = *image.pixelBuffer;
    EXPECT_EQ(picture.width, format->width);
    EXPECT_EQ(picture.height, format->height);
    // Bytes 0 and 2 are the blue and red the producer sends, so a swap of channels while scaling
    // would show here.
    EXPECT_EQ(picture.bytes[0], 30);
    EXPECT_EQ(picture.bytes[2], 90);
  }
  // The producer sends 20 pictures a second; the quality asks for 5. Single gaps stretch and
  // shrink with the machine's load, the rate over the run does not.
  const double span = images.back().hostSeconds - images.front().hostSeconds;
  // The gaps are counted, not the images: 4 images over 0.6 s make 3 / 0.6 = 5 a second, while
  // passing on all 20 a second would give 3 / 0.15 = 20.
  EXPECT_LE(double(images.size() - 1) / span, 6.5);
}

TEST_F(PortalDesktop, EndingTheShareFromTheDesktopRevokesThePermissionOnce) {
  LinuxCaptureEngine engine;
  ASSERT_TRUE(permissionGiven(engine));
  auto source = engine.makeScreenSource();
  ASSERT_NE(source, nullptr);
  Shown shown;
  ASSERT_TRUE(source->start(ScreenQualitySet::of(ScreenQuality::smallest), shown.imageHandler(), shown.eventHandler())
                  .has_value());
  ASSERT_TRUE(shown.waitUntil([](const auto& images, const auto&) { return !images.empty(); }));
  // The node vanishes under the running share, which the source has to take as the desktop ending
  // it.
  producer.reset();
  ASSERT_TRUE(shown.waitUntil([](const auto&, const auto& events) { return !events.empty(); }));
  // Leaves time for a second event. The list only grows, so if one came, the comparison with a
  // single event below can no longer become true.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(shown.waitUntil([](const auto&, const auto& events) {
    return events == std::vector<ScreenEvent>{ScreenEvent{ScreenEvent::PermissionRevoked{}}};
  }));
  source->stop();
}

TEST_F(PortalDesktop, AShareThePortalRefusesFailsToStart) {
  LinuxCaptureEngine engine;
  ASSERT_TRUE(permissionGiven(engine));
  // Set after permission was given, so that the refusal meets the start of the share and not the
  // first request.
  portal->startCode = 1;  // the person (or the desktop) said no
  auto source = engine.makeScreenSource();
  ASSERT_NE(source, nullptr);
  Shown shown;
  EXPECT_EQ(source->start(ScreenQualitySet::of(ScreenQuality::smallest), shown.imageHandler(), shown.eventHandler()),
            std::unexpected(SourceFailure{-EACCES}));
}

}  // namespace
}  // namespace tallowmere::platform
