// A program that turns core files off and installs the crash handler, as the program does, and
// then dies in a way its arguments name, for the crash-capture tests:
//  crash_helper <pending folder> <build> <null|abort|divide|hang> <allowed: 0|1>
// "hang" blocks the main thread for good while another thread samples it, until the test kills it.
// It is built without the sanitizers, whose own handlers would take the signal first.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Crash/CrashHandler.hpp"
#include "platform/Crash/NoCoreDumps.hpp"

extern "C" {

// Each fault sits in a function of its own that is never inlined, so the tests can check that the
// first frames point into it.
__attribute__((noinline)) int crashHelperReadNull() {
  volatile int* volatile nothing = nullptr;
  return *nothing;
}

__attribute__((noinline)) void crashHelperAbort() { std::abort(); }

std::atomic<bool> crashHelperBlocking{false};

__attribute__((noinline)) void crashHelperBlock() {
  crashHelperBlocking = true;
  volatile bool forever = true;
  while (forever) {
  }
}

__attribute__((noinline)) int crashHelperDivide() {
  volatile int numerator = 7;
  volatile int zero = 0;
  return numerator / zero;
}
}

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: crash_helper <pending folder> <build> <null|abort|divide|hang> <0|1>\n");
    return 2;
  }
  namespace handler = tallowmere::platform::CrashHandler;
  // As the program starts: no core files, and its own capture still works.
  if (!tallowmere::platform::NoCoreDumps::apply()) return 5;
  if (!handler::install(argv[1], argv[2])) return 3;
  handler::setAllowed(std::strcmp(argv[4], "1") == 0);
  std::string mode = argv[3];
  if (mode == "null") return crashHelperReadNull();
  if (mode == "abort") crashHelperAbort();
  if (mode == "divide") return crashHelperDivide();
  if (mode == "hang") {
    handler::watchMainThread();
    std::thread sampler([] {
      // Every sample is taken inside the blocking function.
      while (!crashHelperBlocking) std::this_thread::yield();
      double stalled = 2.0;
      auto capture = handler::HangCapture::begin(stalled);
      while (capture) {
        capture->sample(stalled);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stalled += 0.05;
      }
    });
    sampler.detach();
    crashHelperBlock();
  }
  return 4;
}
