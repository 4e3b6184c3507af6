// The hour of intake the rules hold by address: one address is held to its share, all of them to
// the service's, each told how long until the oldest of what it sent leaves the hour.
#include <gtest/gtest.h>

#include <chrono>

#include "core/ServiceRules/IntakeWindow.hpp"

namespace tallowmere {
namespace {

using std::chrono::seconds;

// Calls the window directly with moments passed as arguments, so no clock or double takes part.
// One test fills a single address's share, the other the share of all addresses together. Both
// then check that a refusal gives the seconds until the oldest admission is an hour old.
const RulesMoment intakeNoon = RulesMoment{} + std::chrono::hours(24 * 365 * 50);

TEST(IntakeWindow, AnAddressPastItsShareWaitsForItsOldestToLeaveTheHour) {
  IntakeWindow window;
  // Admissions are a second apart, so the places come free one second after another.
  for (std::size_t i = 0; i < IntakeWindow::perAddress; ++i)
    ASSERT_EQ(window.admit("192.0.2.7", intakeNoon + seconds(i)), std::nullopt) << i;
  // The cases run in order on one window. At 600 seconds the oldest has 3600 - 600 = 3000 left,
  // and at 3599.5 the remaining half second is rounded up to 1. At 3600 one place comes free and
  // is taken at once, so the next call waits a second for the admission made at second 1.
  struct Case {
    const char* name;
    std::string address;
    RulesMoment at;
    std::optional<std::int64_t> wait;
  } cases[] = {
      {"one more from the address", "192.0.2.7", intakeNoon + seconds(600), 3000},
      {"another address", "192.0.2.8", intakeNoon + seconds(600), std::nullopt},
      {"a call in process", "", intakeNoon + seconds(600), std::nullopt},
      {"just before the oldest leaves", "192.0.2.7", intakeNoon + seconds(3599) + std::chrono::milliseconds(500), 1},
      {"once the oldest has left", "192.0.2.7", intakeNoon + seconds(3600), std::nullopt},
      {"the next at once", "192.0.2.7", intakeNoon + seconds(3600), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(window.admit(c.address, c.at), c.wait) << c.name;
}

TEST(IntakeWindow, ManyAddressesTogetherAreHeldToTheServicesShareAndForgottenAfterTheHour) {
  IntakeWindow window;
  // Ten admissions from each address fill the total while no address reaches its own share.
  const std::size_t addresses = IntakeWindow::inAll / 10;
  for (std::size_t a = 0; a < addresses; ++a)
    for (int i = 0; i < 10; ++i)
      ASSERT_EQ(window.admit("10.0." + std::to_string(a / 256) + "." + std::to_string(a % 256), intakeNoon),
                std::nullopt);
  // The wait runs from the oldest admission of all, 3600 - 60 = 3540, though this address has sent
  // nothing.
  EXPECT_EQ(window.admit("203.0.113.1", intakeNoon + seconds(60)), 3540) << "a new address past the total";
  EXPECT_EQ(window.byAddress.size(), addresses) << "a refused address holds nothing";
  EXPECT_EQ(window.admit("203.0.113.1", intakeNoon + seconds(3600)), std::nullopt);
  EXPECT_EQ(window.byAddress.size(), 1u) << "the addresses of the hour before are forgotten";
  EXPECT_EQ(window.all.size(), 1u);
}

}  // namespace
}  // namespace tallowmere
