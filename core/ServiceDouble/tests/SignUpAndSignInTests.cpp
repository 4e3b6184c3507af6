// Sign-up, sign-in, refresh and sign-out on the double.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace tallowmere::testing {
namespace {

using SignUpTest = DoubleTest;

TEST_F(SignUpTest, AnAddressIsTakenWhateverItsLetterCaseAndTheLogKeepsItAsTyped) {
  signUp("ada@example.com");
  EXPECT_EQ(outcomeText(service->account().signUpStart("Ada@Example.COM")), "409 account.email_taken");
  EXPECT_EQ(base::textOf(service->requests().back().body), R"({"email":"Ada@Example.COM"})");
}

TEST_F(SignUpTest, RefusingEveryAddressSendsNoCode) {
  // With the knob on, an address that no account uses gets the same 409 as a taken one, so a
  // caller can't tell the two apart by the answer.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesEveryEmail = true; });
  EXPECT_EQ(outcomeText(service->account().signUpStart("new@example.com")), "409 account.email_taken");
  // An empty latestCode shows that the refusal comes before a code is made, and not just before
  // one is handed out.
  EXPECT_EQ(service->account().latestCode("new@example.com"), std::nullopt);
}

TEST_F(SignUpTest, AResendRetiresTheOldChallenge) {
  auto first = service->account().signUpStart("ada@example.com");
  ASSERT_TRUE(first);
  // Read before the resend, because latestCode is asked by address and answers the newer
  // challenge's code afterwards.
  const auto firstCode = service->account().latestCode("ada@example.com");
  auto second = service->account().signUpResend(*first);
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  // The retired challenge is tried both ways: as the base of another resend and, below, in a
  // completion with the code that once belonged to it. Both get the same code_wrong.
  EXPECT_EQ(outcomeText(service->account().signUpResend(*first)), "400 account.code_wrong");
  EXPECT_EQ(
      outcomeText(service->account().signUpComplete(signUpRequest(*first, *firstCode, "ada@example.com", device()))),
      "400 account.code_wrong");
  auto code = service->account().latestCode("ada@example.com");
  EXPECT_EQ(outcomeText(service->account().signUpComplete(signUpRequest(*second, *code, "ada@example.com", device()))),
            "ok");
}

TEST_F(SignUpTest, AResendOfAnotherPurposeOrPastTheLimitIsRefused) {
  signUp("ada@example.com");
  // The reset challenge is live and fresh, so the refusal below can only come from its purpose. It
  // reads the same as the refusal of a retired challenge.
  auto reset = service->account().passwordResetStart("ada@example.com");
  ASSERT_TRUE(reset);
  EXPECT_EQ(outcomeText(service->account().signUpResend(*reset)), "400 account.code_wrong");
  auto challenge = service->account().signUpStart("bob@example.com");
  // Each pass has to go on from the challenge just returned, since a resend retires the one before
  // it. The start and four resends make five sends that succeed; the fifth resend is the first to
  // meet the limit.
  for (int resend = 0; resend < 4; ++resend) challenge = service->account().signUpResend(*challenge);
  ASSERT_TRUE(challenge);
  EXPECT_EQ(outcomeText(service->account().signUpResend(*challenge)), "429 account.code_rate_limited");
  // The refused resend left the challenge usable.
  auto code = service->account().latestCode("bob@example.com");
  EXPECT_EQ(
      outcomeText(service->account().signUpComplete(signUpRequest(*challenge, *code, "bob@example.com", device()))),
      "ok");
}

TEST_F(SignUpTest, AnAddressRegisteredAfterTheCodeWasSentIsTaken) {
  // Starting a sign-up doesn't reserve the address: the full sign-up further down succeeds while
  // this challenge is still open. The early code is right for its challenge, so the 409 shows that
  // completion checks the address again.
  auto early = service->account().signUpStart("ada@example.com");
  auto earlyCode = service->account().latestCode("ada@example.com");
  advance(1);  // so that the later code is the one that expires last
  signUp("ada@example.com");
  EXPECT_EQ(
      outcomeText(service->account().signUpComplete(signUpRequest(*early, *earlyCode, "ada@example.com", device()))),
      "409 account.email_taken");
}

TEST_F(SignUpTest, AnAccountIdAlreadyInUseOrDeletedIsRefused) {
  signUp("ada@example.com");
  const auto taken = *service->account().accountID("ada@example.com");
  auto challenge = service->account().signUpStart("bob@example.com");
  // Challenge, code and address all fit together here; only the account ID is then swapped. That
  // leaves the ID as the one possible cause of the 400.
  auto request =
      signUpRequest(*challenge, *service->account().latestCode("bob@example.com"), "bob@example.com", device());
  request.accountID = taken;
  EXPECT_EQ(outcomeText(service->account().signUpComplete(request)), "400 request.invalid");
  // A refused completion must not leave a half-made account behind.
  EXPECT_FALSE(service->account().hasAccount("bob@example.com"));

  auto session = signUp("carol@example.com");
  // The ID has to be read while the account exists, because it is looked up by address. Its reuse
  // is refused after the deletion too, so an ID stays used up for good.
  const auto deleted = *service->account().accountID("carol@example.com");
  ASSERT_TRUE(service->account().deleteAccount(session.accessToken, signInSecretOf("carol@example.com")));
  challenge = service->account().signUpStart("dan@example.com");
  request = signUpRequest(*challenge, *service->account().latestCode("dan@example.com"), "dan@example.com", device());
  request.accountID = deleted;
  EXPECT_EQ(outcomeText(service->account().signUpComplete(request)), "400 request.invalid");
}

TEST_F(SignUpTest, ANewAccountKeepsOnlyDigestsAndStartsWithUsageReportingOn) {
  auto session = signUp("Ada@Example.com");
  const auto snapshot = service->snapshot();
  const auto& account = snapshot.tables.accounts.at("ada@example.com");
  EXPECT_EQ(account.email, "ada@example.com");
  EXPECT_EQ(account.signInHash.size(), 32u);
  EXPECT_TRUE(account.usageReporting);
  EXPECT_FALSE(account.recoveryKeyCopy);
  // The exact comparison works because the test clock moves only when a test advances it.
  EXPECT_EQ(account.createdAt, clock.now());
  EXPECT_EQ(service->account().usageReportingOf("ADA@EXAMPLE.COM"), true);
  auto keys = service->account().keys(session.accessToken);
  ASSERT_TRUE(keys);
  // Comparing whole vectors fixes the order of the copies as well: password first, then recovery.
  EXPECT_EQ(keys->copies, (std::vector<KeyCopyKind>{KeyCopyKind::password, KeyCopyKind::recovery}));
}

TEST_F(SignUpTest, StoredBytesNeverHoldASecret) {
  signUp("ada@example.com");
  const auto stored = service->account().storedBytes("ada@example.com");
  // With nothing stored, both searches for a secret below would come back empty and the test would
  // pass without proving anything.
  ASSERT_FALSE(stored.empty());
  // Looks for the needle as one unbroken run of bytes. The later hit on the sealed copy shows that
  // the search can find something, which gives the two misses their meaning.
  auto holds = [&](const base::Bytes& needle) {
    return std::search(stored.begin(), stored.end(), needle.begin(), needle.end()) != stored.end();
  };
  EXPECT_FALSE(holds(signInSecretOf("ada@example.com")));
  EXPECT_FALSE(holds(recoverySecretOf("ada@example.com")));
  EXPECT_TRUE(holds(bytes("password copy ciphertext")));  // the sealed copies are what it keeps
  EXPECT_TRUE(service->account().storedBytes("nobody@example.com").empty());
}

TEST_F(SignUpTest, SignInParametersNeverTellWhetherAnAddressIsRegistered) {
  signUp("ada@example.com");
  auto own = service->account().signInParameters("ADA@example.com");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->salt, bytes("password salt 16b"));
  // An unregistered address gets a made-up answer that must behave like a real one: the same salt
  // on every ask and in any letter case, but another salt for another address. A salt drawn anew
  // for each ask would give the address away as unknown.
  auto unknown = service->account().signInParameters("nobody@example.com");
  auto again = service->account().signInParameters("nobody@example.com");
  auto other = service->account().signInParameters("somebody@example.com");
  ASSERT_TRUE(unknown && again && other);
  EXPECT_EQ(unknown->salt.size(), 16u);
  EXPECT_EQ(unknown->kdf, KDFParameters::standard());
  EXPECT_EQ(*unknown, *again);
  EXPECT_NE(unknown->salt, other->salt);
  EXPECT_EQ(*service->account().signInParameters("NOBODY@example.com"), *unknown);

  const SignInParameters scripted{bytes("scripted salt"), KDFParameters{"argon2id", 19, 65536, 3, 2}};
  // The scripted settings replace both kinds of answer, the stored one of a registered address and
  // the made-up one of an unknown address.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.scriptedSignInSettings = scripted; });
  EXPECT_EQ(*service->account().signInParameters("ada@example.com"), scripted);
  EXPECT_EQ(*service->account().signInParameters("nobody@example.com"), scripted);
}

// Failures are counted by address and not by account, so an address without an account gets a row
// too. Counting only real accounts would let a caller tell the two cases apart once a limit
// applies.
TEST_F(SignUpTest, AWrongSecretAndAnUnknownAddressGetTheSameRefusalAndBothCount) {
  signUp("ada@example.com");
  EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", bytes("wrong"), device())),
            "401 account.sign_in_refused");
  EXPECT_EQ(outcomeText(service->account().signIn("nobody@example.com", bytes("wrong"), device())),
            "401 account.sign_in_refused");
  const auto failures = service->snapshot().tables.failures;
  EXPECT_EQ(failures.at("ada@example.com").count, 1);
  EXPECT_EQ(failures.at("nobody@example.com").count, 1);
}

TEST_F(SignUpTest, ADisabledAccountsRightSecretClearsItsFailuresButMakesNoSession) {
  signUp("ada@example.com");
  (void)service->account().signIn("ada@example.com", bytes("wrong"), device());
  // The wrong attempt just made left one failure under the address. Without it, the check that the
  // failures are gone would hold from the start.
  service->account().setDisabled("ada@example.com", true);
  // The secret matches, and the match clears the count although the account is then refused. The
  // 403 differs from the 401 that a wrong secret gets on an enabled account.
  EXPECT_EQ(outcomeText(service->account().signIn("ada@example.com", signInSecretOf("ada@example.com"), device())),
            "403 account.disabled");
  EXPECT_FALSE(service->snapshot().tables.failures.contains("ada@example.com"));
  EXPECT_EQ(service->account().liveSessions("ada@example.com"), 1);  // the sign-up's own
}

TEST_F(SignUpTest, SignInAnswersTheStoredAddress) {
  signUp("ada@example.com");
  auto signedIn = service->account().signIn("ADA@example.com", signInSecretOf("ada@example.com"), device());
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->email, "ada@example.com");
  // accountID() answers an optional, and comparing a plain value with it holds only if there is a
  // value and it is equal.
  EXPECT_EQ(signedIn->accountID, service->account().accountID("ada@example.com"));
  EXPECT_FALSE(signedIn->passwordCopyStale);
}

TEST_F(SignUpTest, ARefreshTokenRotatesOnce) {
  auto session = signUp("ada@example.com");
  advance(1000);  // the access token has expired; the refresh still works
  auto renewed = service->account().refresh(session.refreshToken);
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed->accessToken, session.accessToken);
  EXPECT_NE(renewed->refreshToken, session.refreshToken);
  EXPECT_EQ(renewed->deviceID, session.deviceID);
  // The new access token's 900 seconds count from the refresh and not from the sign-up: refreshed
  // at 1000 s, it ends at 1900 s.
  EXPECT_EQ(renewed->accessExpiresAt, clock.now() + std::chrono::seconds(900));
  // The refresh used up its token, so a second use is refused even though the session lives on
  // under the new pair.
  EXPECT_EQ(outcomeText(service->account().refresh(session.refreshToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().keys(session.accessToken)), "401 account.session_expired");
  // A refresh replaces the session's row. Had it added one, two would be counted here.
  EXPECT_EQ(service->account().liveSessions("ada@example.com"), 1);
}

TEST_F(SignUpTest, TheRefreshChainEnds180DaysAfterSignInHoweverOftenItRefreshes) {
  auto session = signUp("ada@example.com");
  const auto signedInAt = clock.now();
  std::string token = session.refreshToken;
  // Takes 179 steps of a day, each handing its new token to the next because a token works once.
  // The advance after the loop stops one second short of day 180, where a refresh still succeeds;
  // one second more reaches the limit itself, which is already refused.
  for (int day = 0; day < 179; ++day) {
    advance(86'400);
    auto renewed = service->account().refresh(token);
    ASSERT_TRUE(renewed) << day;
    token = renewed->refreshToken;
  }
  advance(86'400 - 1);
  auto last = service->account().refresh(token);
  ASSERT_TRUE(last);
  // Sessions are keyed by the digest of the access token. The row must carry the first sign-in's
  // time through all 180 refreshes; if a refresh reset it, the chain would never end.
  const auto kept = service->snapshot().tables.sessions.at(tokenDigest(last->accessToken));
  EXPECT_EQ(kept.signedInAt, signedInAt);
  advance(1);
  EXPECT_EQ(outcomeText(service->account().refresh(last->refreshToken)), "401 account.session_expired");
  EXPECT_EQ(service->account().liveSessions("ada@example.com"), 1);  // refused, yet still in the table
}

TEST_F(SignUpTest, SignOutEndsOneSessionLockedOrNot) {
  auto first = signUp("ada@example.com");
  auto second = signIn("ada@example.com");
  ASSERT_TRUE(service->account().signOut(second.session.accessToken));
  // Signing out the second session must leave the first one of the same account working.
  EXPECT_EQ(outcomeText(service->account().keys(first.accessToken)), "ok");
  EXPECT_EQ(outcomeText(service->account().signOut(second.session.accessToken)), "401 account.session_expired");

  // A locked session (after a password reset) may sign out too.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "111111"; });
  auto reset = service->account().passwordResetStart("ada@example.com");
  ASSERT_TRUE(service->account().passwordResetComplete(*reset, "111111", bytes("new secret"), bytes("new salt"),
                                                       KDFParameters::standard()));
  auto locked = service->account().signIn("ada@example.com", bytes("new secret"), device());
  ASSERT_TRUE(locked);
  // A stale password copy marks this as the locked session the test needs. Without this check the
  // sign-out below might only repeat the ordinary case above.
  EXPECT_TRUE(locked->passwordCopyStale);
  EXPECT_EQ(outcomeText(service->account().signOut(locked->session.accessToken)), "ok");
}

TEST_F(SignUpTest, TheCodeHookMayReadTheDoubleBack) {
  std::vector<std::string> heard;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    // The code must be stored before the hook runs, since latestCode inside it has to answer the
    // very code being sent. The hook hears twice, once for the start and once for the resend, and
    // gets the lowered address rather than the typed one.
    knobs.codeSent = [&](const RulesSentCode& sent) {
      heard.push_back(sent.email + " " + sent.purpose + " " + sent.code);
      EXPECT_EQ(service->account().latestCode(sent.email), sent.code);  // would deadlock if called under the lock
    };
  });
  auto challenge = service->account().signUpStart("Ada@Example.com");
  ASSERT_TRUE(challenge);
  ASSERT_TRUE(service->account().signUpResend(*challenge));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].starts_with("ada@example.com sign_up "));
}

// Calls from many threads at once: every one lands whole, and knobs change under the same lock.
TEST_F(SignUpTest, ConcurrentCallsAndKnobChangesKeepTheTablesWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // Thread and pass number make each address unique, from t0-0 to t3-9, so no sign-up can
        // fail because another thread took its address.
        const std::string email = "t" + std::to_string(t) + "-" + std::to_string(i) + "@example.com";
        auto challenge = service->account().signUpStart(email);
        // A failed start isn't reported here; it shows up after the join as an account missing
        // from the count.
        if (!challenge) continue;
        (void)service->account().signUpComplete(
            signUpRequest(*challenge, service->account().latestCode(email).value_or(""), email, device()));
        // Codes are accepted before this call as well, so it alters no outcome. It is there to
        // take the lock for a write while other threads are signing up.
        service->changeKnobs([&](DoubleKnobs& knobs) { knobs.refusesEveryCode = false; });
      }
    });
  // The threads use the fixture by reference and must have ended before the tables are counted.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(service->snapshot().tables.accounts.size(), 40u);
  // Each of the 40 sign-ups logs a start and a completion, which makes 80. Reading a code and
  // changing a knob log nothing.
  EXPECT_EQ(service->requests().size(), 80u);
}

}  // namespace
}  // namespace tallowmere::testing
