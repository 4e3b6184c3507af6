#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "base/MainQueue.hpp"
#include "platform/Capture/IdleSleepGuard.hpp"
#include "platform/Capture/Logind.hpp"
#include "platform/Capture/SystemEvents.hpp"
#include "platform/Capture/tests/MockLogind.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform {
namespace {

using testing::MockLogind;
using testing::PrivateBus;

TEST(IdleSleepGuardTest, HoldsOneIdleLockUntilReleased) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  MockLogind logind;
  ASSERT_TRUE(logind.ready());

  IdleSleepGuard guard;
  guard.release();  // without a hold: nothing happens
  EXPECT_TRUE(logind.inhibitors().empty());

  guard.hold();
  guard.hold();  // holds do not nest
  ASSERT_EQ(logind.inhibitors().size(), 1u);
  EXPECT_EQ(logind.inhibitors()[0].what, "idle");
  EXPECT_EQ(logind.inhibitors()[0].mode, "block");
  EXPECT_EQ(logind.inhibitors()[0].why, "Tallowmere is recording");
  EXPECT_TRUE(guard.isHeld());
  EXPECT_TRUE(logind.isHeld(0));

  guard.release();
  EXPECT_FALSE(guard.isHeld());
  EXPECT_FALSE(logind.isHeld(0, true));

  guard.hold();
  ASSERT_EQ(logind.inhibitors().size(), 2u);
  EXPECT_TRUE(logind.isHeld(1));
}

TEST(IdleSleepGuardTest, WithoutLogindTheRecordingGoesOnUnguarded) {
  PrivateBus bus;  // a bus on which nobody answers for logind
  ASSERT_TRUE(bus.ready());
  IdleSleepGuard guard;
  const auto before = std::chrono::steady_clock::now();
  guard.hold();
  EXPECT_FALSE(guard.isHeld());
  guard.release();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(6));
}

TEST(LogindTest, LidStateComesFromLogindAndIsUnknownWithoutIt) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  {
    MockLogind logind;
    ASSERT_TRUE(logind.ready());
    auto connection = Logind::connect();
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->lidClosed(), false);
    logind.setLidClosed(true);
    EXPECT_EQ(connection->lidClosed(), true);
    EXPECT_EQ(connection->sessionPath(), MockLogind::sessionPath);
  }
  auto connection = Logind::connect();
  ASSERT_TRUE(connection.has_value());
  EXPECT_EQ(connection->lidClosed(), std::nullopt);
}

// Drains the main queue until `done` holds.
template <typename Done>
bool drainUntil(base::ManualMainQueue& main, Done done) {
  return tallowmere::testsupport::eventually([&] {
    main.drain();
    return done();
  });
}

struct Told {
  int willSleep = 0, didWake = 0, locked = 0, unlocked = 0;
};

TEST(SystemEventsTest, SleepWaitsForTheCutAndWakeTakesTheDelayAgain) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  MockLogind logind;
  ASSERT_TRUE(logind.ready());
  base::ManualMainQueue main;
  Told told;
  bool delayHeldDuringWillSleep = false;
  SystemEvents::Callbacks callbacks;
  callbacks.willSleep = [&] {
    ++told.willSleep;
    delayHeldDuringWillSleep = logind.isHeld(0);
  };
  callbacks.didWake = [&] { ++told.didWake; };
  SystemEvents events(callbacks, main);
  ASSERT_TRUE(logind.waitForInhibitors(1));
  EXPECT_EQ(logind.inhibitors()[0].what, "sleep");
  EXPECT_EQ(logind.inhibitors()[0].mode, "delay");
  EXPECT_TRUE(events.holdsSleepDelay());

  logind.prepareForSleep(true);
  // Until the main thread has run `willSleep` (the recording closes its cut there), the machine waits.
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] { return main.pendingCount() >= 1; }));
  EXPECT_TRUE(logind.isHeld(0));
  ASSERT_TRUE(drainUntil(main, [&] { return told.willSleep == 1; }));
  EXPECT_TRUE(delayHeldDuringWillSleep);
  EXPECT_FALSE(logind.isHeld(0, true));
  EXPECT_FALSE(events.holdsSleepDelay());

  logind.prepareForSleep(false);
  ASSERT_TRUE(drainUntil(main, [&] { return told.didWake == 1; }));
  ASSERT_TRUE(logind.waitForInhibitors(2));
  EXPECT_EQ(logind.inhibitors()[1].mode, "delay");
  EXPECT_TRUE(logind.isHeld(1));
}

// The machine may sleep without waiting for a slow main thread; the delay taken on waking
// belongs to the next sleep and must outlive the late end of the previous one.
TEST(SystemEventsTest, AWakeBeforeTheLateCutKeepsTheNewDelay) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  MockLogind logind;
  ASSERT_TRUE(logind.ready());
  base::ManualMainQueue main;
  Told told;
  SystemEvents::Callbacks callbacks;
  callbacks.willSleep = [&] { ++told.willSleep; };
  callbacks.didWake = [&] { ++told.didWake; };
  SystemEvents events(callbacks, main);
  ASSERT_TRUE(logind.waitForInhibitors(1));

  logind.prepareForSleep(true);
  logind.prepareForSleep(false);
  ASSERT_TRUE(logind.waitForInhibitors(2));
  // `didWake` is posted once the new lock is in hand.
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] { return main.pendingCount() >= 2; }));
  ASSERT_TRUE(drainUntil(main, [&] { return told.willSleep == 1 && told.didWake == 1; }));
  EXPECT_TRUE(logind.isHeld(1));
  EXPECT_TRUE(events.holdsSleepDelay());
}

TEST(SystemEventsTest, LockAndUnlockOfTheSessionAndNothingAfterStop) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  MockLogind logind;
  ASSERT_TRUE(logind.ready());
  base::ManualMainQueue main;
  Told told;
  SystemEvents::Callbacks callbacks;
  callbacks.screenLocked = [&] { ++told.locked; };
  callbacks.screenUnlocked = [&] { ++told.unlocked; };
  callbacks.willSleep = [&] { ++told.willSleep; };
  SystemEvents events(callbacks, main);
  ASSERT_TRUE(logind.waitForInhibitors(1));

  logind.sessionSignal("Lock");
  ASSERT_TRUE(drainUntil(main, [&] { return told.locked == 1; }));
  logind.sessionSignal("Unlock");
  ASSERT_TRUE(drainUntil(main, [&] { return told.unlocked == 1; }));

  events.stop();
  events.stop();
  EXPECT_FALSE(logind.isHeld(0, true));  // the delay lock goes with the events
  // A second listener, started now, shows when the signals have gone round the bus.
  Told witnessed;
  SystemEvents::Callbacks witness;
  witness.screenLocked = [&] { ++witnessed.locked; };
  witness.willSleep = [&] { ++witnessed.willSleep; };
  SystemEvents listening(witness, main);
  logind.sessionSignal("Lock");
  logind.prepareForSleep(true);
  ASSERT_TRUE(drainUntil(main, [&] { return witnessed.locked == 1 && witnessed.willSleep == 1; }));
  EXPECT_EQ(told.locked, 1);
  EXPECT_EQ(told.willSleep, 0);
}

}  // namespace
}  // namespace tallowmere::platform

namespace tallowmere::platform {
namespace {

// Runs in a child process with a mount namespace of its own, so that mounting there touches
// nothing outside the test. Exit codes: 0 both told, 1 no mount told, 2 no unmount told,
// 77 no namespace could be made (no privilege).
int mountAndUnmountInOwnNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) return 77;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallowmere-bus", 1);
  char folder[] = "/tmp/tallowmere-mount-XXXXXX";
  if (!::mkdtemp(folder)) return 77;
  base::ManualMainQueue main;
  int mounted = 0, unmounted = 0;
  SystemEvents::Callbacks callbacks;
  callbacks.volumeMounted = [&] { ++mounted; };
  callbacks.volumeUnmounted = [&] { ++unmounted; };
  SystemEvents events(callbacks, main);
  if (::mount("tmpfs", folder, "tmpfs", 0, "size=1m") != 0) return 77;
  if (!drainUntil(main, [&] { return mounted == 1; })) return 1;
  ::umount(folder);
  ::rmdir(folder);
  if (!drainUntil(main, [&] { return unmounted == 1; })) return 2;
  return mounted == 1 && unmounted == 1 ? 0 : 3;
}

TEST(SystemEventsTest, MountingAndUnmountingAVolumeAreTold) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(mountAndUnmountInOwnNamespace());
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the child did not finish";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace on this machine";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tallowmere::platform
