// The double's device list (who is signed in, in the order first seen, with who approved them),
// signing a device out, and the account key left for the web application.

#include <gtest/gtest.h>

#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"

namespace tallowmere::testing {
namespace {

// Checks the device list, signing a device out and key handovers by calling the double in process
// and comparing outcomes as short text. Each test starts from one account signed up on a laptop,
// whose session token is the caller in most calls; other devices and accounts join it inside the
// tests. The clock stands still unless a test advances it, so the places of the advance calls
// decide which devices share a moment of first sight.
class DevicesTest : public DoubleTest {
 protected:
  const std::string email = "ada@example.com";
  ServiceDevice laptop = device("linux", "ThinkPad");
  ServiceSession session;
  void SetUp() override { session = signUp(email, laptop); }
};

TEST_F(DevicesTest, SignedInDevicesAreListedByFirstSightThenByIdWithOnlyTheCallerCurrent) {
  advance(10);
  ServiceDevice low = device("mac"), high = device("web");
  // Both ids are random, so they are put in order first. The larger one then signs in before the
  // smaller at the same moment, which leaves the id as the sole reason for low to come ahead of
  // high in the list.
  if (high.id.bytes < low.id.bytes) std::swap(low.id, high.id);
  signIn(email, high);
  signIn(email, low);
  const ServiceDevice gone = device("linux");
  const std::string goneToken = signIn(email, gone).session.accessToken;
  ASSERT_TRUE(service->approvals().signOutDevice(session.accessToken, gone.id));
  advance(50);

  auto listed = service->approvals().devices(session.accessToken);
  ASSERT_TRUE(listed);
  std::vector<base::UUID> ids;
  for (const auto& row : *listed) {
    ids.push_back(row.id);
    // Low and high made no call of their own after signing in at 10 seconds, yet their rows are
    // expected to carry the time of the listing, 60 seconds after the sign-up.
    EXPECT_EQ(row.lastSeenAt, clock.now());
    EXPECT_EQ(row.current, row.id == laptop.id);
    EXPECT_EQ(row.approvedBy, std::nullopt) << "signed in with the password";
  }
  EXPECT_EQ(ids, (std::vector<base::UUID>{laptop.id, low.id, high.id}));
  EXPECT_EQ((*listed)[0].model, "ThinkPad");
  EXPECT_TRUE((*listed)[2].isBrowser());
  // Signing the device out ends its session as well as taking it off the list.
  EXPECT_EQ(outcomeText(service->account().keys(goneToken)), "401 account.session_expired");
}

TEST_F(DevicesTest, SigningOutIsLimitedToTheAccountsOwnDevices) {
  const ServiceDevice bobs = device();
  signUp("bob@example.com", bobs);
  EXPECT_EQ(outcomeText(service->approvals().signOutDevice(session.accessToken, bobs.id)), "404 request.not_found");
  EXPECT_EQ(outcomeText(service->approvals().signOutDevice(session.accessToken, base::UUID::random())),
            "404 request.not_found");
  // The refused call left the other account's session alive.
  EXPECT_EQ(service->account().liveSessions("bob@example.com"), 1);
  // Oneself included: the caller's own session ends too.
  EXPECT_EQ(outcomeText(service->approvals().signOutDevice(session.accessToken, laptop.id)), "ok");
  EXPECT_EQ(outcomeText(service->approvals().devices(session.accessToken)), "401 account.session_expired");
}

TEST_F(DevicesTest, AHandoverTakesA48ByteKeyAnd12ByteNonceFromAComputer) {
  const std::string phone = signIn(email, device("iphone")).session.accessToken;
  struct Row {
    const char* name;
    std::string token;
    std::size_t keyBytes, nonceBytes;
    const char* outcome;
  };
  // The short rows miss the required size by one byte, 47 for 48 and 11 for 12. The last two rows
  // are the same call, because a second handover neither fails nor replaces the first.
  const Row rows[] = {
      {"a 47-byte key", session.accessToken, 47, 12, "400 request.invalid"},
      {"an 11-byte nonce", session.accessToken, 48, 11, "400 request.invalid"},
      {"from a phone", phone, 48, 12, "404 request.not_found"},
      {"an unknown token", "nobody", 48, 12, "401 account.session_expired"},
      {"from this computer", session.accessToken, 48, 12, "ok"},
      {"again", session.accessToken, 48, 12, "ok"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(outcomeText(service->approvals().makeHandover(row.token, base::Bytes(row.keyBytes, 1),
                                                            base::Bytes(row.nonceBytes, 2), std::nullopt)),
              row.outcome)
        << row.name;
  const auto made = service->approvals().handovers();
  ASSERT_EQ(made.size(), 2u) << "two codes, both kept";
  for (const auto& [code, handover] : made) {
    EXPECT_EQ(code.size(), 64u) << "kept as its digest";
    EXPECT_EQ(handover.accountID, *service->account().accountID(email));
  }
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesHandovers = true; });
  // The sizes are the ones accepted above, so this refusal comes from the knob.
  EXPECT_EQ(outcomeText(
                service->approvals().makeHandover(session.accessToken, base::Bytes(48), base::Bytes(12), std::nullopt)),
            "404 request.not_found");
}

}  // namespace
}  // namespace tallowmere::testing
