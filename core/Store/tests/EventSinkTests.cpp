#include "core/Store/EventSink.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tallowmere {
namespace {

QueuedEvent event(const std::string& name) {
  QueuedEvent queued;
  queued.name = name;
  return queued;
}

// Letting go of the writer: a store about to close must not be written into by an event that was
// on its way, nor by any later one.
TEST(EventSink, LettingGoOfTheWriterWaitsForTheEventOnItsWayAndKeepsTheNextOnes) {
  EventSink sink;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  std::vector<std::string> written;
  sink.attach([&](const QueuedEvent& queued) {
    written.push_back(queued.name);
    entered.set_value();
    released.wait();
    finished = true;
  });
  std::thread writing([&] { sink.take(event("first")); });
  entered.get_future().wait();

  std::atomic<bool> finishedWhenLetGo{false};
  std::thread lettingGo([&] {
    sink.detach();
    finishedWhenLetGo = finished.load();
  });
  // Time for a detach that does not wait to come back before the write ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release.set_value();
  writing.join();
  lettingGo.join();
  EXPECT_TRUE(finishedWhenLetGo) << "the writer was let go while an event was being written through it";

  sink.take(event("second"));
  EXPECT_EQ(written, std::vector<std::string>{"first"});
  ASSERT_EQ(sink.kept().size(), 1u);
  EXPECT_EQ(sink.kept().front().name, "second");
  EXPECT_EQ(sink.attach([](const QueuedEvent&) {}).size(), 1u) << "the next writer gets what was kept";
}

}  // namespace
}  // namespace tallowmere
