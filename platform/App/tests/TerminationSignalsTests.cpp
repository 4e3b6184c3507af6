#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <QCoreApplication>
#include <chrono>
#include <vector>

#include "platform/App/TerminationSignals.hpp"

namespace {

using tallowmere::platform::TerminationSignals;

// The signals go to this thread only (the test process has other threads that do not block
// them); the signal descriptor reads what is pending for the thread that reads it.
TEST(TerminationSignals, EachSignalBecomesOneCallOnTheEventLoopInsteadOfAnEnd) {
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  TerminationSignals::blockInThisProcess();
  {
    std::vector<int> received;
    TerminationSignals listener([&](int signal) { received.push_back(signal); });
    ASSERT_TRUE(listener.isListening());
    pthread_kill(pthread_self(), SIGTERM);
    EXPECT_TRUE(received.empty()) << "nothing runs outside the event loop";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received.empty() && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    pthread_kill(pthread_self(), SIGINT);
    while (received.size() < 2 && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    pthread_kill(pthread_self(), SIGHUP);
    while (received.size() < 3 && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
