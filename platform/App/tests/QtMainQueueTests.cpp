/*
 * Posts work to a QtMainQueue from another thread and from inside running work, and turns a real
 * Qt event loop to see when, where and in what order it runs. The fixture owns the application
 * object whose thread counts as the main one. Work still waiting when its queue is destroyed must
 * not run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/App/QtMainQueue.hpp"

namespace {

using tallowmere::platform::QtMainQueue;

class QtMainQueueTest : public ::testing::Test {
 protected:
  // Runs the event loop until `done` holds, for at most 30 s.
  template <typename Done>
  bool runUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more, so that work finished in the last turn still counts when the deadline has
    // passed.
    return done();
  }

  // QCoreApplication keeps references to argc and argv, so they are declared before it and outlive
  // it.
  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_{argc_, argv_};
};

TEST_F(QtMainQueueTest, WorkFromOtherThreadsRunsOnTheLoopsThreadInPostingOrder) {
  QtMainQueue queue;
  EXPECT_TRUE(queue.isMainThread());
  std::vector<int> ran;
  // Starts with the failing value, so the test cannot pass unless the other thread really wrote
  // its answer.
  std::atomic<bool> otherThreadIsMain{true};
  std::atomic<bool> ranElsewhere{false};
  std::thread poster([&] {
    otherThreadIsMain = queue.isMainThread();
    for (int i = 0; i < 100; ++i)
      queue.post([&, i] {
        if (QThread::currentThread() != application_.thread()) ranElsewhere = true;
        ran.push_back(i);
      });
  });
  poster.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the loop turns";
  ASSERT_TRUE(runUntil([&] { return ran.size() == 100; }));
  EXPECT_FALSE(otherThreadIsMain);
  EXPECT_FALSE(ranElsewhere);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[std::size_t(i)], i);
}

TEST_F(QtMainQueueTest, WorkPostedWhileRunningWaitsForTheNextTurnAndNothingRunsOnceTheQueueIsGone) {
  auto queue = std::make_unique<QtMainQueue>();
  std::vector<std::string> ran;
  queue->post([&] {
    // Posted before "outer" is noted: if post ran work at once, the order would be inner, outer.
    queue->post([&] { ran.push_back("inner"); });
    ran.push_back("outer");
  });
  ASSERT_TRUE(runUntil([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));

  queue->post([&] { ran.push_back("dropped"); });
  queue.reset();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran.size(), 2u);
}

}  // namespace
