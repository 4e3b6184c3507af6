/*
 * Runs a screen stream against a PipeWire daemon of the test's own and a producer of one-colour
 * pictures, and checks what reaches the stream's two callbacks. Received supplies both callbacks
 * and stores what they are given under one mutex, so the test thread can wait with a limit and
 * then read copies. The order is daemon, producer, stream on the producer's node, then the link
 * from the producer to the stream's own node; pictures are awaited after that link. The last test
 * has no daemon and looks at the error that opening returns.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/Capture/PipeWireScreenStream.hpp"
#include "platform/Capture/tests/PipeWireDaemon.hpp"

namespace tallowmere::platform {
namespace {

using testing::PictureProducer;
using testing::PipeWireDaemon;

// What a stream hands over, with bounded waits.
class Received {
 public:
  struct Picture {
    int width = 0, height = 0, bytesPerRow = 0;
    std::vector<std::uint8_t> firstPixel, lastPixel;
    double hostSeconds = 0;
  };

  // The handler keeps a pointer to this object, so a Received has to outlive the stream it is
  // given to; the tests declare it before the stream for that reason.
  PipeWireScreenStream::PictureHandler pictures() {
    return [this](const std::uint8_t* pixels, int width, int height, int bytesPerRow, double at) {
      // Rows are stepped over by bytesPerRow, not by width * 4. For 64x48 with rows of 320 bytes
      // the last pixel starts at 47 * 320 + 63 * 4 = 15292.
      const auto* last = pixels + std::size_t(height - 1) * bytesPerRow + (width - 1) * 4;
      std::lock_guard guard(mutex_);
      // Copies four bytes from each of the two pixels, so nothing points into the stream's memory
      // once the handler returns.
      pictures_.push_back({width, height, bytesPerRow, {pixels, pixels + 4}, {last, last + 4}, at});
      changed_.notify_all();
    };
  }
  PipeWireScreenStream::EndHandler ends() {
    return [this](int status) {
      std::lock_guard guard(mutex_);
      ends_.push_back(status);
      changed_.notify_all();
    };
  }
  bool waitForPictures(std::size_t count) {
    std::unique_lock guard(mutex_);
    // The condition is tested before the first wait, so pictures that came earlier count too;
    // after 10 s without enough of them the result is false.
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return pictures_.size() >= count; });
  }
  bool waitForEnd() {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return !ends_.empty(); });
  }
  std::vector<Picture> all() {
    std::lock_guard guard(mutex_);
    return pictures_;
  }
  std::vector<int> endings() {
    std::lock_guard guard(mutex_);
    return ends_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Picture> pictures_;
  std::vector<int> ends_;
};

TEST(PipeWireScreenStreamTest, PicturesOfTheNodeArriveAsBlueGreenRedWhateverOrderItSends) {
  PipeWireDaemon daemon;
  ASSERT_TRUE(daemon.ready());
  // One colour, red 200, green 100, blue 50, in each channel order the stream takes.
  struct Case {
    const char* name;
    spa_video_format format;
    std::uint8_t sent[4];
  };
  // The bytes are in memory order, so each row spells the same colour in its own format.
  const Case cases[] = {
      {"blue first", SPA_VIDEO_FORMAT_BGRx, {50, 100, 200, 0}},
      {"red first", SPA_VIDEO_FORMAT_RGBx, {200, 100, 50, 0}},
      {"red first with alpha", SPA_VIDEO_FORMAT_RGBA, {200, 100, 50, 255}},
  };
  for (auto c : cases) {
    PictureProducer producer(64, 48, c.format, c.sent);
    auto node = producer.node();
    ASSERT_TRUE(node) << c.name;
    Received received;
    auto stream = PipeWireScreenStream::open(daemon.connection(), *node, received.pictures(), received.ends());
    ASSERT_TRUE(stream.has_value()) << c.name << " " << stream.error();
    auto own = (*stream)->ownNode(5);
    ASSERT_TRUE(own) << c.name;
    ASSERT_TRUE(producer.linkTo(*own)) << c.name;
    EXPECT_EQ((*stream)->negotiatedSize(5), (PipeWireScreenStream::Size{64, 48})) << c.name;
    ASSERT_TRUE(received.waitForPictures(3)) << c.name;
    (*stream)->stop();
    auto pictures = received.all();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const auto& p = pictures[i];
      EXPECT_EQ(p.width, 64) << c.name;
      EXPECT_EQ(p.height, 48) << c.name;
      // 320 bytes a row, 64 more than the 256 the pixels need: a reader that took rows to be
      // packed would find the wrong last pixel.
      EXPECT_EQ(p.bytesPerRow, 64 * 4 + 64) << c.name;
      // The fourth byte is left out, because the cases send 0 or 255 there.
      EXPECT_EQ(std::vector<std::uint8_t>(p.firstPixel.begin(), p.firstPixel.begin() + 3),
                (std::vector<std::uint8_t>{50, 100, 200}))
          << c.name;
      EXPECT_EQ(p.lastPixel, p.firstPixel) << c.name;
      if (i > 0) {
        EXPECT_GT(p.hostSeconds, pictures[i - 1].hostSeconds) << c.name;
      }
    }
    // A stop asked for by the owner must not be reported as an ending.
    EXPECT_TRUE(received.endings().empty()) << c.name;
  }
}

TEST(PipeWireScreenStreamTest, TheNodeGoingAwayEndsTheStreamOnce) {
  PipeWireDaemon daemon;
  ASSERT_TRUE(daemon.ready());
  std::uint8_t grey[4] = {90, 90, 90, 0};
  auto producer = std::make_unique<PictureProducer>(32, 32, SPA_VIDEO_FORMAT_BGRx, grey);
  auto node = producer->node();
  ASSERT_TRUE(node);
  Received received;
  auto stream = PipeWireScreenStream::open(-1, *node, received.pictures(), received.ends());
  ASSERT_TRUE(stream.has_value()) << stream.error();
  auto own = (*stream)->ownNode(5);
  ASSERT_TRUE(own && producer->linkTo(*own));
  ASSERT_TRUE(received.waitForPictures(1));
  // Destroying the producer takes its node away while the stream is still linked to it.
  producer.reset();
  ASSERT_TRUE(received.waitForEnd());
  EXPECT_EQ(received.endings(), std::vector<int>{-EPIPE});
  // Counted after the ending was told, so a picture delivered in the next 200 ms would show as a
  // difference.
  const auto count = received.all().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(received.all().size(), count);
}

TEST(PipeWireScreenStreamTest, WithoutADaemonOpeningFails) {
  testsupport::EnvironmentOverride environment;
  auto empty = std::filesystem::temp_directory_path() / ("tallowmere-no-pipewire-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  // The PipeWire client library looks for the daemon's socket in this folder, so an empty one
  // makes opening fail even on a desktop that runs PipeWire.
  environment.set("PIPEWIRE_RUNTIME_DIR", empty.c_str());
  auto stream = PipeWireScreenStream::open(-1, 40, nullptr, nullptr);
  ASSERT_FALSE(stream.has_value());
  EXPECT_LT(stream.error(), 0);
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace tallowmere::platform
