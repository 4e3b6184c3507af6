#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Diagnostics/MainThreadWatch.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Diagnostics/EventLoopWatch.hpp"

namespace {

using tallowmere::MainThreadWatch;
using tallowmere::platform::EventLoopWatch;

class QuietLoopWatchSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class EventLoopWatchTest : public ::testing::Test {
 protected:
  // Runs a real event loop, which waits between events (processEvents with a time limit never
  // does), until `done` holds, for at most 60 s.
  template <typename Done>
  bool runUntil(Done done) {
    QEventLoop loop;
    QTimer poll;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done() || std::chrono::steady_clock::now() >= deadline) loop.quit();
    });
    poll.start(20);
    loop.exec();
    return done();
  }
  // Lines as (milliseconds, ongoing); written from the main thread and the look thread.
  std::vector<std::pair<std::int64_t, bool>> lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }

  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_{argc_, argv_};
  std::mutex mutex_;
  std::vector<std::pair<std::int64_t, bool>> lines_;
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) {
        std::lock_guard guard(mutex_);
        lines_.emplace_back(*line.values.at("ms").integer(), *line.values.at("ongoing").boolean());
      },
      std::make_shared<QuietLoopWatchSystemLog>());
  std::shared_ptr<MainThreadWatch> watch_ = std::make_shared<MainThreadWatch>(
      MainThreadWatch::Setup{log_, MainThreadWatch::applicationInterval, MainThreadWatch::applicationThreshold, true,
                             EventLoopWatch::uptimeSeconds, nullptr, nullptr});
};

TEST_F(EventLoopWatchTest, WorkThatHoldsTheLoopIsAStall) {
  std::vector<double> told;
  watch_->setOnStallEnded([&](double seconds) {
    if (seconds >= 0.3) told.push_back(seconds);  // a busy machine may add shorter stalls of its own
  });
  EventLoopWatch hooked(watch_);

  // One event holds the loop 0.3 s or more: asleep, since the watch goes by the clock.
  QTimer::singleShot(0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
  EXPECT_GE(watch_->longestMilliseconds(), 300);
  ASSERT_FALSE(lines().empty());
  EXPECT_GE(lines().back().first, 300);
  EXPECT_FALSE(lines().back().second);
}

TEST_F(EventLoopWatchTest, AStallStillGoingOnIsToldFromTheLookThread) {
  std::atomic<bool> ended{false};
  watch_->setOnStallEnded([&](double seconds) {
    if (seconds >= 2.0) ended = true;
  });
  EventLoopWatch hooked(watch_);
  // The event holds the loop until the look thread has said the stall goes on (at 2 s).
  QTimer::singleShot(0, [this] {
    auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < cap) {
      auto said = lines();
      if (!said.empty() && said.back().second) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ASSERT_TRUE(runUntil([&] { return ended.load(); }));
  // The ongoing line, then the line of the stall's end, which is at least as long.
  auto said = lines();
  auto ongoing = std::find_if(said.begin(), said.end(), [](const auto& line) { return line.second; });
  ASSERT_NE(ongoing, said.end());
  EXPECT_GE(ongoing->first, 2000);
  auto ending = std::find_if(ongoing, said.end(), [](const auto& line) { return !line.second; });
  ASSERT_NE(ending, said.end());
  EXPECT_GE(ending->first, ongoing->first);
}

}  // namespace
