// The gate the record store's readers on other threads go through: closing it waits for the read
// under way, and no read runs after it.
#include "core/App/StoreReadGate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tallowmere {
namespace {

TEST(StoreReadGate, ClosingWaitsForTheReadUnderWayAndTurnsTheNextOnesAway) {
  StoreReadGate gate;
  std::promise<void> entering, releasing;
  auto entered = entering.get_future();
  std::shared_future<void> released = releasing.get_future().share();
  std::atomic<bool> readEnded{false};
  std::optional<int> answered;
  std::thread reading([&] {
    answered = gate.through([&] {
      entering.set_value();
      released.wait();
      readEnded = true;
      return 7;
    });
  });
  entered.wait();

  std::atomic<bool> endedWhenClosed{false};
  std::thread closing([&] {
    gate.close();
    endedWhenClosed = readEnded.load();
  });
  // Time for a close that does not wait to come back before the read ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  releasing.set_value();
  reading.join();
  closing.join();
  EXPECT_TRUE(endedWhenClosed) << "the gate closed while a read still held the store";
  EXPECT_EQ(answered, 7);

  bool ranAfter = false;
  EXPECT_EQ(gate.through([&] {
    ranAfter = true;
    return 1;
  }),
            std::nullopt);
  EXPECT_FALSE(ranAfter);
}

}  // namespace
}  // namespace tallowmere
