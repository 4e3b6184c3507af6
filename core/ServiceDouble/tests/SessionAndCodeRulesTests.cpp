// The double's rules for sessions, failed secrets and one-time codes, seen through the operations
// that use them, on a clock the tests move.

#include <gtest/gtest.h>

#include <set>

#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace tallowmere::testing {
namespace {

using SessionRulesTest = DoubleTest;

TEST_F(SessionRulesTest, AnAccessTokenHoldsFor899SecondsAndNotAt900) {
  auto session = signUp("ada@example.com");
  // Both tokens are 43 characters long, the length of 32 bytes in base64url without padding. The
  // search below finds no character outside that alphabet.
  EXPECT_EQ(session.accessToken.size(), 43u);
  EXPECT_EQ(session.refreshToken.size(), 43u);
  EXPECT_EQ(session.accessToken.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(session.accessExpiresAt, clock.now() + std::chrono::seconds(900));
  advance(899);
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "ok");
  // The clock now stands exactly at the expiry time. The token is already refused there, so the
  // expiry time itself is not part of the token's life.
  advance(1);
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "401 account.session_expired");
  // An expired access token still counts as a session until it is removed.
  EXPECT_EQ(service->account().liveSessions("ada@example.com"), 1);
}

TEST_F(SessionRulesTest, ADeviceHoldsOneSessionInItsAccountAndAnotherAccountGetsAnIdOfItsOwn) {
  const auto laptop = device();
  auto first = signUp("ada@example.com", laptop);
  // Signing in again on the same device replaces the device's session in that account, so the
  // first access token stops working long before its 900 s are over.
  auto again = signIn("ada@example.com", laptop);
  EXPECT_EQ(outcomeText(service->account().keys(first.accessToken)), "401 account.session_expired");
  EXPECT_EQ(again.session.deviceID, laptop.id);

  signUp("bob@example.com");
  auto bobs = signIn("bob@example.com", laptop);
  auto bobsAgain = signIn("bob@example.com", laptop);
  // The laptop's id already belongs to a device row of Ada's, so Bob's sign-in is given another
  // one. His second sign-in must find that same id again, or each sign-in would add a device.
  EXPECT_NE(bobs.session.deviceID, laptop.id);
  EXPECT_EQ(bobsAgain.session.deviceID, bobs.session.deviceID);
  EXPECT_EQ(outcomeText(service->account().keys(bobs.session.accessToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().keys(bobsAgain.session.accessToken)), "ok");
  // Nothing of Ada's is ended or moved.
  EXPECT_EQ(outcomeText(service->account().keys(again.session.accessToken)), "ok");
  EXPECT_EQ(service->account().liveSessions("ada@example.com"), 1);
  // The row under the laptop's own id must still name Ada's account, although Bob signed in last
  // from that laptop.
  EXPECT_EQ(service->snapshot().tables.devices.at(laptop.id).accountID,
            *service->account().accountID("ada@example.com"));
}

TEST_F(SessionRulesTest, ASignInWithoutApprovalKeepsFirstSeenAndModelButDropsTheApproval) {
  const base::UUID approver = base::UUID::random();
  auto laptop = device("linux", "ThinkPad X1");
  signUp("ada@example.com", laptop);
  const auto firstSeen = clock.now();
  // The seeded approval serves the sign-in that follows it. The sign-in after that has no approval
  // of its own and must end without one.
  service->seed([&](RulesTables& tables, RulesDataTables&) { tables.approvedBy = approver; });
  // The minute sets the approval time apart from the first-seen time, so a mix-up of the two would
  // show.
  advance(60);
  signIn("ada@example.com", laptop);
  auto facts = service->snapshot().tables.deviceFacts.at(laptop.id);
  EXPECT_EQ(facts.approvedBy, approver);
  EXPECT_EQ(facts.approvedAt, clock.now());

  advance(60);
  // A sign-in that names no model must leave the stored one alone. The expected facts therefore
  // keep the model and the first-seen time from two minutes earlier, while both approval fields
  // are empty.
  laptop.model.reset();
  signIn("ada@example.com", laptop);
  facts = service->snapshot().tables.deviceFacts.at(laptop.id);
  EXPECT_EQ(facts, (RulesDeviceFacts{"ThinkPad X1", std::nullopt, std::nullopt, firstSeen}));
}

TEST_F(SessionRulesTest, ADisabledAccountsValidTokenReadsAsExpiredNotDisabled) {
  auto session = signUp("ada@example.com");
  service->account().setDisabled("ADA@example.com", true);
  // The same disabled account gives two answers: its access token reads as an expired session, and
  // only the refresh names the account as disabled.
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().refresh(session.refreshToken)), "403 account.disabled");
  service->account().setDisabled("ada@example.com", false);
  // The access token from before works again, so disabling only suspends the session and does not
  // remove it.
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "ok");
  service->account().setDisabled("nobody@example.com", true);  // no account: nothing changes
  EXPECT_TRUE(service->snapshot().tables.disabledAccounts.empty());
}

// The waits after failed secrets: none for one to four, 2^(n-4) s for five to nine, 900 s after.
TEST_F(SessionRulesTest, FailedSecretsImposeGrowingWaits) {
  signUp("ada@example.com");
  // Index 0 is the first failure. The fifth gives 2^(5-4) = 2 s and the ninth 2^(9-4) = 32 s. From
  // the tenth on the wait is a flat 900 s, which the eleventh entry confirms.
  const std::vector<std::int64_t> waits{0, 0, 0, 0, 2, 4, 8, 16, 32, 900, 900};
  for (std::size_t failure = 0; failure < waits.size(); ++failure) {
    EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", bytes("wrong"), device())),
              "401 account.sign_in_refused")
        << "failure " << failure + 1;
    const auto wait = waits[failure];
    if (wait > 0) {
      // Even the right secret must wait; the wait does not grow while it runs.
      advance(0.25);
      // With 0.25 s of a 2 s wait gone, 1.75 s are left and the answer says 2, so the time left is
      // rounded up to whole seconds. Tries refused this way are not counted as failures, or the
      // next wait would skip a step.
      EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", signInSecretOf("ada@example.com"), device())),
                "429 account.sign_in_refused after " + std::to_string(wait))
          << "failure " << failure + 1;
      // Moves on by the rest, 1.75 s for a 2 s wait, so that the next wrong secret arrives exactly
      // when the wait ends and is judged again.
      advance(static_cast<double>(wait) - 0.25);
    }
  }
  // A failure 901 s after the end of the last wait counts as the first again.
  advance(901);
  EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", bytes("wrong"), device())),
            "401 account.sign_in_refused");
  // The loop left eleven failures behind, so a record that had not lapsed would read 12 here.
  EXPECT_EQ(service->snapshot().tables.failures.at("ada@example.com").count, 1);
  // A success clears the record.
  signIn("ada@example.com");
  EXPECT_FALSE(service->snapshot().tables.failures.contains("ada@example.com"));
}

TEST_F(SessionRulesTest, TheCurrentPasswordCheckWaitsAndCountsAlongsideSignIn) {
  auto session = signUp("ada@example.com");
  // The first four failures impose no wait, so five can follow each other without moving the
  // clock. The fifth starts the 2 s wait that both calls below run into.
  for (int failure = 0; failure < 5; ++failure)
    EXPECT_EQ(outcomeText(service->account().proveCurrentPassword(session.accessToken, bytes("wrong"))),
              "403 keys.current_password_wrong");
  EXPECT_EQ(
      outcomeText(service->account().proveCurrentPassword(session.accessToken, signInSecretOf("ada@example.com"))),
      "429 account.sign_in_refused after 2");
  // The failures came from the password check alone, yet sign-in must wait as well, because both
  // use the one record kept for the address.
  EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", signInSecretOf("ada@example.com"), device())),
            "429 account.sign_in_refused after 2");
  advance(2);
  EXPECT_EQ(
      outcomeText(service->account().proveCurrentPassword(session.accessToken, signInSecretOf("ada@example.com"))),
      "ok");
  EXPECT_FALSE(service->snapshot().tables.failures.contains("ada@example.com"));
}

TEST_F(SessionRulesTest, FiveCodesAnHourPerAddressAndPurpose) {
  signUp("ada@example.com");
  // The codes go out at 0, 60, 120, 180 and 240 s, and the loop leaves the clock at 300 s.
  for (int sent = 0; sent < 5; ++sent) {
    EXPECT_EQ(outcomeText(service->account().signUpStart("bob@example.com")), "ok") << sent;
    advance(60);
  }
  EXPECT_EQ(outcomeText(service->account().signUpStart("bob@example.com")), "429 account.code_rate_limited");
  EXPECT_EQ(outcomeText(service->account().passwordResetStart("ada@example.com")), "ok");  // another purpose, address
  // The first code leaves the window 3,600 s after it was sent.
  advance(3600 - 5 * 60 - 0.001);
  EXPECT_EQ(outcomeText(service->account().signUpStart("bob@example.com")), "429 account.code_rate_limited");
  // The clock goes from 3,599.999 s to 3,600 s after the first code, which drops out and leaves
  // four in the window. The two refused starts were not counted, or there would still be no room.
  advance(0.001);
  EXPECT_EQ(outcomeText(service->account().signUpStart("bob@example.com")), "ok");
}

TEST_F(SessionRulesTest, CodesAreSixDigitsOrTheFixedOne) {
  std::set<std::string> seen;
  for (int sent = 0; sent < 5; ++sent) {
    ASSERT_TRUE(service->account().signUpStart("user" + std::to_string(sent) + "@example.com"));
    auto code = service->account().latestCode("user" + std::to_string(sent) + "@example.com");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 6u);
    EXPECT_EQ(code->find_first_not_of("0123456789"), std::string::npos);
    seen.insert(*code);
  }
  // Random codes may repeat by chance, so the test asks only that the five are not all the same.
  EXPECT_GT(seen.size(), 1u);
  // The leading zeros would be lost if the code were handled as a number at some point.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "004200"; });
  ASSERT_TRUE(service->account().signUpStart("fixed@example.com"));
  EXPECT_EQ(service->account().latestCode("FIXED@example.com"), "004200");
}

// What each try on a challenge gives, in order.
TEST_F(SessionRulesTest, AChallengeTakesItsRightCodeOnceAndFiveTriesAtMost) {
  struct Case {
    const char* name;
    std::vector<std::string> tries;  // "right" or a wrong code
    double waitBeforeLast;
    std::string last;
  };
  const std::vector<Case> cases{
      {"right at once", {}, 0, "ok"},
      {"right after four wrong", {"000000", "000000", "000000", "000000"}, 0, "ok"},
      {"right after five wrong", {"000000", "000000", "000000", "000000", "000000"}, 0, "400 account.code_wrong"},
      {"right a second time", {"right"}, 0, "400 account.code_wrong"},
      {"right at 599 s", {}, 599, "ok"},
      {"right at 600 s", {}, 600, "400 account.code_wrong"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets an address of its own, so accounts, codes sent and wrong tries from one case
    // cannot affect the next.
    const std::string email = "case" + std::to_string(n++) + "@example.com";
    service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "123456"; });
    auto challenge = service->account().signUpStart(email);
    ASSERT_TRUE(challenge) << c.name;
    // The results are dropped because only the last try is judged. In the case with a right code
    // here, that try uses up the challenge, so the same code is refused afterwards.
    for (const auto& code : c.tries)
      (void)service->account().signUpComplete(
          signUpRequest(*challenge, code == "right" ? "123456" : code, email, device()));
    // A code is good for less than 600 s: it is still taken at 599 s and refused at exactly 600 s.
    advance(c.waitBeforeLast);
    EXPECT_EQ(outcomeText(service->account().signUpComplete(signUpRequest(*challenge, "123456", email, device()))),
              c.last)
        << c.name;
  }
}

TEST_F(SessionRulesTest, TheTenthWrongCodeInADayBlocksThatPurposeForADay) {
  signUp("ada@example.com");
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "123456"; });
  auto challenge = service->account().passwordResetStart("ada@example.com");
  ASSERT_TRUE(challenge);
  auto reset = [&](const base::UUID& id, const std::string& code) {
    return service->account().passwordResetComplete(id, code, bytes("new secret"), bytes("new salt"),
                                                    KDFParameters::standard());
  };
  // Five wrong on the first challenge; then tries on the dead challenge count too.
  for (int wrong = 0; wrong < 9; ++wrong) {
    // From the sixth try on the challenge has no tries left, yet the answer stays the same, so a
    // caller cannot tell a dead challenge from a wrong code. The nine tries fall at 0 to 8 s.
    EXPECT_EQ(outcomeText(reset(*challenge, "000000")), "400 account.code_wrong") << wrong;
    advance(1);
  }
  // Nine wrong codes are one short of the block, so a new code is still sent. The next wrong one,
  // on this new challenge, is the tenth, which shows that the count spans challenges.
  auto second = service->account().passwordResetStart("ada@example.com");
  ASSERT_TRUE(second);
  EXPECT_EQ(outcomeText(reset(*second, "000000")), "400 account.code_wrong");
  // Blocked: even the right code, and no new code is sent; another purpose is not blocked.
  EXPECT_EQ(outcomeText(reset(*second, "123456")), "429 account.code_rate_limited after 86400");
  EXPECT_EQ(outcomeText(service->account().passwordResetStart("ada@example.com")),
            "429 account.code_rate_limited after 86400");
  EXPECT_EQ(outcomeText(service->account().signUpStart("new@example.com")), "ok");
  // Half a second of the day is left, and it is reported as 1 because the time left is rounded up.
  // The last half second then ends the block exactly 86,400 s after the tenth wrong code.
  advance(86'399.5);
  EXPECT_EQ(outcomeText(service->account().passwordResetStart("ada@example.com")),
            "429 account.code_rate_limited after 1");
  advance(0.5);
  EXPECT_EQ(outcomeText(service->account().passwordResetStart("ada@example.com")), "ok");
}

TEST_F(SessionRulesTest, WithRefusesEveryCodeTheRightCodeIsWrongAndCounted) {
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.fixedCode = "123456";
    knobs.refusesEveryCode = true;
  });
  auto challenge = service->account().signUpStart("ada@example.com");
  ASSERT_TRUE(challenge);
  EXPECT_EQ(
      outcomeText(service->account().signUpComplete(signUpRequest(*challenge, "123456", "ada@example.com", device()))),
      "400 account.code_wrong");
  // Wrong codes are counted under the address and the purpose joined by a bar, which is why a
  // block on one purpose leaves the others open. The challenge keeps its own separate count of
  // attempts.
  EXPECT_EQ(service->snapshot().tables.wrongCodes.at("ada@example.com|sign_up").count, 1);
  EXPECT_EQ(service->snapshot().tables.challenges.at(*challenge).attempts, 1);
}

TEST_F(SessionRulesTest, AnUnknownChallengeOrOneOfAnotherPurposeChangesNothing) {
  signUp("ada@example.com");
  auto reset = service->account().passwordResetStart("ada@example.com");
  ASSERT_TRUE(reset);
  const auto before = service->snapshot().tables;
  // The challenge exists but was made for a password reset. Sign-up answers as it does for a wrong
  // code, and the random id below gets the same answer.
  EXPECT_EQ(outcomeText(service->account().signUpComplete(signUpRequest(*reset, "000000", "x@example.com", device()))),
            "400 account.code_wrong");
  EXPECT_EQ(outcomeText(service->account().signUpComplete(
                signUpRequest(base::UUID::random(), "000000", "x@example.com", device()))),
            "400 account.code_wrong");
  const auto after = service->snapshot().tables;
  // Comparing whole tables shows that the reset challenge lost none of its tries and that no wrong
  // code was counted for either address.
  EXPECT_EQ(after.challenges, before.challenges);
  EXPECT_EQ(after.wrongCodes, before.wrongCodes);
}

}  // namespace
}  // namespace tallowmere::testing
