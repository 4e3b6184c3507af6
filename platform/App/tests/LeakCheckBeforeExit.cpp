#include <gtest/gtest.h>

// The sanitizers' runtime defines it in the test build; a build without them has none.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// The leak check runs once every case is done, while the thread Qt keeps for the bus connections
// still runs. Left to the process's exit, it came now and then while that thread was letting go of
// Qt's data of it, and reported the data as lost (152 bytes from QThreadPrivate, with no frame of
// ours), failing a run whose cases had all passed.
class LeakCheckBeforeExit : public testing::Environment {
 public:
  void TearDown() override {
    if (__lsan_do_leak_check) __lsan_do_leak_check();
  }
};

const testing::Environment* const leakCheckBeforeExit = testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
