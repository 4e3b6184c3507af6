/*
 * Runs ScreenCastPortal::ask against a mock portal on a private session bus and checks both sides:
 * what the portal was asked for, and what the caller got back. Each test starts the bus, sets up
 * how the mock answers, waits for it to be ready and only then asks. A grant carries an open
 * PipeWire descriptor, which the tests close themselves. Failures come back as distinct values.
 */
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Capture/ScreenCastPortal.hpp"
#include "platform/Capture/tests/MockLogind.hpp"
#include "platform/Capture/tests/MockPortal.hpp"

namespace tallowmere::platform {
namespace {

using testing::PrivateBus;

using testing::MockPortal;

TEST(ScreenCastPortalTest, TheChosenMonitorComesWithItsNodeSizeAndAPipeWireConnection) {
  PrivateBus bus(PrivateBus::Kind::session);
  ASSERT_TRUE(bus.ready());
  MockPortal portal;
  ASSERT_TRUE(portal.ready());
  const auto grant = ScreenCastPortal::ask(5);
  // The error is read only when the assertion fails, so error() is never called on a grant that
  // holds a value.
  ASSERT_TRUE(grant.has_value()) << int(grant.error());
  EXPECT_EQ(grant->node, 42u);
  EXPECT_EQ(grant->width, 1280);
  EXPECT_EQ(grant->height, 720);
  EXPECT_EQ(grant->session, "/org/freedesktop/portal/desktop/session/test/one");
  ASSERT_GE(grant->pipeWire, 0);
  // F_GETFD fails with -1 on a closed descriptor, so this shows that the number refers to an open
  // one.
  EXPECT_GE(::fcntl(grant->pipeWire, F_GETFD), 0);
  ::close(grant->pipeWire);
  EXPECT_EQ(portal.askedTypes, 1u);       // monitors
  EXPECT_EQ(portal.askedCursorMode, 2u);  // the pointer drawn into the picture
}

TEST(ScreenCastPortalTest, ThePointerIsAskedForOnlyWhereThePortalOffersIt) {
  PrivateBus bus(PrivateBus::Kind::session);
  ASSERT_TRUE(bus.ready());
  MockPortal portal;
  portal.cursorModes = 1;  // hidden only
  ASSERT_TRUE(portal.ready());
  const auto grant = ScreenCastPortal::ask(5);
  ASSERT_TRUE(grant.has_value());
  ::close(grant->pipeWire);
  // The option must be left out altogether, not sent as 1.
  EXPECT_EQ(portal.askedCursorMode, std::nullopt);
}

TEST(ScreenCastPortalTest, APortalThatCanRememberTheChoiceIsAskedToAndGivesATokenForTheNextShare) {
  PrivateBus bus(PrivateBus::Kind::session);
  ASSERT_TRUE(bus.ready());
  struct Case {
    const char* name;
    std::uint32_t version;
    std::string tokenGiven;
    std::optional<std::uint32_t> persistAsked;
    std::optional<std::string> tokenAsked;
    std::string tokenReceived;
  };
  // Version 3 is sent neither a persist mode nor the token the caller holds. From version 4 on,
  // mode 2 is asked for. The later share sends token-7 but gets token-1 back, so the grant must
  // carry the portal's new token, not the old one.
  const Case cases[] = {
      {"an older portal", 3, "earlier", std::nullopt, std::nullopt, ""},
      {"a first share", 4, "", 2u, std::nullopt, "token-1"},
      {"a later share", 5, "token-7", 2u, "token-7", "token-1"},
  };
  for (const auto& c : cases) {
    // A new mock for each case keeps the recorded options of one from showing up in the next.
    MockPortal portal;
    portal.version = c.version;
    ASSERT_TRUE(portal.ready()) << c.name;
    const auto grant = ScreenCastPortal::ask(5, c.tokenGiven);
    ASSERT_TRUE(grant.has_value()) << c.name;
    ::close(grant->pipeWire);
    EXPECT_EQ(portal.askedPersistMode, c.persistAsked) << c.name;
    EXPECT_EQ(portal.askedRestoreToken, c.tokenAsked) << c.name;
    EXPECT_EQ(grant->restoreToken, c.tokenReceived) << c.name;
    EXPECT_TRUE(grant->connection) << c.name;
  }
}

TEST(ScreenCastPortalTest, CancelSilenceAndAbsenceAreToldApart) {
  PrivateBus bus(PrivateBus::Kind::session);
  ASSERT_TRUE(bus.ready());
  {
    MockPortal portal;
    portal.startCode = 1;
    ASSERT_TRUE(portal.ready());
    EXPECT_EQ(ScreenCastPortal::ask(5), std::unexpected(ScreenCastPortal::Failure::refused));
  }
  {
    MockPortal portal;
    portal.startCode = 2;
    ASSERT_TRUE(portal.ready());
    EXPECT_EQ(ScreenCastPortal::ask(5), std::unexpected(ScreenCastPortal::Failure::failed));
  }
  {
    MockPortal portal;
    portal.answerStart = false;
    ASSERT_TRUE(portal.ready());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ScreenCastPortal::ask(1), std::unexpected(ScreenCastPortal::Failure::timedOut));
    // The limit given is one second; the rest is slack for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
  }
  // Every mock has gone out of scope by now while the bus still runs, so this is an absent portal,
  // not a silent one.
  EXPECT_EQ(ScreenCastPortal::ask(1), std::unexpected(ScreenCastPortal::Failure::noPortal));
}

}  // namespace
}  // namespace tallowmere::platform
