// Keys, recovery and passwords on the double: the three roads back into an account, and what a
// stale password copy locks.

#include <gtest/gtest.h>

#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace tallowmere::testing {
namespace {

// Follows an account through the ways its keys can be reached again: an e-mailed reset, the
// recovery secret, and an older session that is still open. The central state is the stale mark on
// the password copy. A reset sets it, because the copy is still sealed under the old password, and
// replacing the password clears it. Sessions signed in while the mark stands are called locked and
// sessions from before the reset open; the tests compare what each may do and which of them end.
class KeysTest : public DoubleTest {
 protected:
  const std::string email = "ada@example.com";

  // Every part is derived from the secret, so a test can build the same value again to compare
  // with what was stored.
  static NewPassword newPassword(const std::string& secret) {
    return NewPassword{bytes(secret), bytes("salt of " + secret), KDFParameters::standard(),
                       copyNamed("password copy under " + secret)};
  }
  static NewRecoveryKey newRecoveryKey(const std::string& secret) {
    return NewRecoveryKey{bytes(secret), copyNamed("recovery copy under " + secret),
                          SealedBytes{bytes("recovery key sealed " + secret), bytes("nonce")}};
  }

  // Resets the password by e-mail code; the copy under the old password stays and turns stale.
  void resetPassword(const std::string& newSecret) {
    // The fixed code lets the reset finish without looking the code up. The knob stays set after
    // the helper returns.
    service->changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "246810"; });
    auto challenge = service->account().passwordResetStart(email);
    // A failed assertion here returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(challenge);
    ASSERT_TRUE(service->account().passwordResetComplete(*challenge, "246810", bytes(newSecret), bytes("reset salt"),
                                                         KDFParameters::standard()));
  }
};

TEST_F(KeysTest, AFreshAccountListsItsCopiesAndItsCreationAsTheRecoveryKeysAge) {
  // The sign-up is spelled out because the shared helper makes a request without a recovery-key
  // copy, which this test needs.
  auto challenge = service->account().signUpStart(email);
  auto request = signUpRequest(*challenge, *service->account().latestCode(email), email, device());
  request.recoveryKeyCopy = SealedBytes{bytes("recovery key sealed"), bytes("nonce")};
  auto session = service->account().signUpComplete(request);
  ASSERT_TRUE(session);
  auto keys = service->account().keys(session->accessToken);
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->passwordCopy, request.passwordCopy);
  EXPECT_EQ(keys->recoveryCopy, request.recoveryCopy);
  EXPECT_EQ(keys->publicKey, request.publicKey);
  EXPECT_EQ(keys->privateKeyCopy, request.privateKeyCopy);
  EXPECT_EQ(keys->recoveryKeyCopy, request.recoveryKeyCopy);
  EXPECT_EQ(keys->recoveryKeyMadeAt, clock.now());
  EXPECT_EQ(keys->copies,
            (std::vector<KeyCopyKind>{KeyCopyKind::password, KeyCopyKind::recovery, KeyCopyKind::recoveryKey}));
}

TEST_F(KeysTest, AResetMakesNewSignInsLockedWhileOpenSessionsStillSeeTheCopies) {
  auto before = signUp(email);
  resetPassword("new secret");
  // The sign-in itself works with the new secret; it is the keys that stay out of reach, and the
  // answer says so at once.
  auto locked = service->account().signIn(email, bytes("new secret"), device());
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->passwordCopyStale);

  auto withheld = service->account().keys(locked->session.accessToken);
  ASSERT_TRUE(withheld);
  EXPECT_TRUE(withheld->passwordCopyStale);
  EXPECT_FALSE(withheld->passwordCopy || withheld->recoveryCopy || withheld->publicKey || withheld->privateKeyCopy);
  // The kinds of copy are still listed while their contents are withheld. The recovery-key copy is
  // missing because this sign-up did not send one.
  EXPECT_EQ(withheld->copies, (std::vector<KeyCopyKind>{KeyCopyKind::password, KeyCopyKind::recovery}));

  auto full = service->account().keys(before.accessToken);
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->passwordCopyStale);
  EXPECT_TRUE(full->passwordCopy);
  EXPECT_EQ(full->passwordCopy, copyNamed("password copy"));  // the copy under the old password
  EXPECT_TRUE(service->snapshot().tables.accounts.at(email).passwordResetAt);
}

// Which operations a locked session and an open session of a stale account may use.
TEST_F(KeysTest, AStaleCopyLocksTheKeyOperations) {
  auto open = signUp(email);
  resetPassword("new secret");
  auto locked = service->account().signIn(email, bytes("new secret"), device())->session;
  const auto newKey = newRecoveryKey("another recovery secret");
  const SealedBytes copy{bytes("c"), bytes("n")};
  struct Case {
    const char* name;
    // A reference to a token held by the sessions above, which outlive the table.
    const std::string& token;
    std::function<std::string(const std::string&)> call;
    std::string expected;
  };
  // Even with the right secret, neither kind of session may prove the password or replace the
  // recovery key while the mark stands. Storing a recovery-key copy is closed to the locked
  // session alone, and the usage setting is not affected.
  const std::vector<Case> cases{
      {"locked: replace recovery key", locked.accessToken,
       [&](const std::string& t) { return outcomeText(service->account().replaceRecoveryKey(t, newKey)); },
       "403 keys.records_locked"},
      {"open: replace recovery key", open.accessToken,
       [&](const std::string& t) { return outcomeText(service->account().replaceRecoveryKey(t, newKey)); },
       "403 keys.records_locked"},
      {"locked: store recovery-key copy", locked.accessToken,
       [&](const std::string& t) { return outcomeText(service->account().storeRecoveryKeyCopy(t, copy)); },
       "403 keys.records_locked"},
      {"locked: prove password", locked.accessToken,
       [&](const std::string& t) {
         return outcomeText(service->account().proveCurrentPassword(t, bytes("new secret")));
       },
       "403 keys.records_locked"},
      {"open: prove password", open.accessToken,
       [&](const std::string& t) {
         return outcomeText(service->account().proveCurrentPassword(t, bytes("new secret")));
       },
       "403 keys.records_locked"},
      {"locked: replace password without a token", locked.accessToken,
       [&](const std::string& t) {
         // The current secret is correct, so what is lacking is a recovery token.
         return outcomeText(
             service->account().replacePassword(t, newPassword("third"), std::nullopt, bytes("new secret")));
       },
       "403 keys.records_locked"},
      {"locked: usage setting", locked.accessToken,
       [&](const std::string& t) { return outcomeText(service->intake().usageReporting(t)); }, "ok"},
      {"open: store recovery-key copy", open.accessToken,
       [&](const std::string& t) { return outcomeText(service->account().storeRecoveryKeyCopy(t, copy)); }, "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(c.token), c.expected) << c.name;
}

TEST_F(KeysTest, AnOpenSessionReSealsTheCopyWithTheNewPasswordAndUnlocksTheAccount) {
  auto open = signUp(email);
  resetPassword("new secret");
  auto locked = service->account().signIn(email, bytes("new secret"), device())->session;
  // The open session gives the new secret twice: as proof of the current password and as the
  // password the new copy is sealed under. The password stays the same; what changes is the copy.
  ASSERT_TRUE(service->account().replacePassword(open.accessToken, newPassword("new secret"), std::nullopt,
                                                 bytes("new secret")));
  EXPECT_FALSE(service->snapshot().tables.accounts.at(email).passwordCopyStale);
  EXPECT_EQ(outcomeText(service->account().keys(locked.accessToken)), "401 account.session_expired");  // ended
  // The one left is the session that made the change.
  EXPECT_EQ(service->account().liveSessions(email), 1);
}

TEST_F(KeysTest, ALockedSessionOnceUnstaleMayReachTheKeys) {
  signUp(email);
  resetPassword("new secret");
  auto locked = service->account().signIn(email, bytes("new secret"), device())->session;
  EXPECT_EQ(outcomeText(service->account().proveCurrentPassword(locked.accessToken, bytes("new secret"))),
            "403 keys.records_locked");
  // The mark is cleared in the tables directly, because replacing the password from another
  // session would also end the locked one.
  service->seed([&](RulesTables& tables, RulesDataTables&) { tables.accounts.at(email).passwordCopyStale = false; });
  // The same token now passes, so the lock follows the account's mark at the time of the call and
  // is not fixed at sign-in.
  EXPECT_EQ(outcomeText(service->account().proveCurrentPassword(locked.accessToken, bytes("new secret"))), "ok");
}

TEST_F(KeysTest, StoringARecoveryKeyCopyOnceThenReplacingIt) {
  auto session = signUp(email);
  const SealedBytes copy{bytes("copy"), bytes("nonce")};
  ASSERT_TRUE(service->account().storeRecoveryKeyCopy(session.accessToken, copy));
  // Even the identical copy is refused the second time; replacing the recovery key is the way to
  // change it.
  EXPECT_EQ(outcomeText(service->account().storeRecoveryKeyCopy(session.accessToken, copy)), "409 keys.copy_exists");
  // Moves the clock so that the new key's time differs from the account's creation.
  advance(10);
  auto madeAt = service->account().replaceRecoveryKey(session.accessToken, newRecoveryKey("second"));
  ASSERT_TRUE(madeAt);
  EXPECT_EQ(*madeAt, clock.now());
  EXPECT_EQ(service->account().recoveryKeyCopy(email), newRecoveryKey("second").recoveryKeyCopy);
  EXPECT_EQ(service->account().recoveryHash(email), rulesDigest(bytes("second")));
  // The old recovery key stops working at once.
  EXPECT_EQ(outcomeText(service->account().recoveryOpen(email, recoverySecretOf(email))), "401 keys.recovery_wrong");
  EXPECT_EQ(outcomeText(service->account().recoveryOpen(email, bytes("second"))), "ok");
}

TEST_F(KeysTest, ALostRecoveryKeyAnswerKeepsTheChangeAndClearsTheKnob) {
  auto session = signUp(email);
  // The change is made and its answer then lost, so a caller told "unreachable" cannot take it
  // that nothing happened. Reading the keys again shows the new copy.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.commitThenDropAnswer = true; });
  EXPECT_EQ(outcomeText(service->account().replaceRecoveryKey(session.accessToken, newRecoveryKey("second"))),
            "unreachable");
  EXPECT_FALSE(service->knobs().commitThenDropAnswer);
  auto keys = service->account().keys(session.accessToken);
  EXPECT_EQ(keys->recoveryKeyCopy, newRecoveryKey("second").recoveryKeyCopy);
  EXPECT_EQ(keys->recoveryKeyMadeAt, clock.now());
  EXPECT_EQ(outcomeText(service->account().replaceRecoveryKey(session.accessToken, newRecoveryKey("third"))), "ok");
}

TEST_F(KeysTest, ReplacingThePasswordProvesTheCurrentOneOrARecoveryTokenOfTheSameAccount) {
  auto session = signUp(email);
  auto other = signIn(email).session;
  signUp("bob@example.com");
  // A genuine, unexpired token, so its refusal below can come just from its belonging to another
  // account.
  auto bobToken =
      service->account().recoveryOpen("bob@example.com", recoverySecretOf("bob@example.com"))->recoveryToken;
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::optional<base::Bytes> current;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"no secret", std::nullopt, std::nullopt, "403 keys.current_password_wrong"},
           {"wrong secret", std::nullopt, bytes("wrong"), "403 keys.current_password_wrong"},
           {"another account's token", bobToken, std::nullopt, "403 keys.current_password_wrong"},
       })
    EXPECT_EQ(
        outcomeText(service->account().replacePassword(session.accessToken, newPassword("x"), c.token, c.current)),
        c.expected)
        << c.name;
  EXPECT_EQ(service->snapshot().tables.failures.at(email).count, 1);  // only the wrong secret counted

  auto ownToken = service->account().recoveryOpen(email, recoverySecretOf(email))->recoveryToken;
  ASSERT_TRUE(service->account().replacePassword(session.accessToken, newPassword("second"), ownToken, std::nullopt));
  // A token may serve replacePassword again until it expires; the other session has ended.
  ASSERT_TRUE(service->account().replacePassword(session.accessToken, newPassword("third"), ownToken, std::nullopt));
  EXPECT_EQ(outcomeText(service->account().keys(other.accessToken)), "401 account.session_expired");
  // The token was opened with the clock at the same moment as now minus 600 seconds, so it is
  // refused exactly at its expiry.
  advance(600);
  EXPECT_EQ(outcomeText(
                service->account().replacePassword(session.accessToken, newPassword("fourth"), ownToken, std::nullopt)),
            "403 keys.current_password_wrong");
  // The refused fourth change left the third password in place.
  EXPECT_EQ(outcomeText(service->account().signIn(email, bytes("third"), device())), "ok");
}

TEST_F(KeysTest, ARecoveryTokenOfALockedStaleSessionNeedsNoCurrentSecret) {
  signUp(email);
  resetPassword("new secret");
  auto locked = service->account().signIn(email, bytes("new secret"), device())->session;
  auto token = service->account().recoveryOpen(email, recoverySecretOf(email))->recoveryToken;
  // The recovery token stands in for the current secret that a locked session's proof would not
  // satisfy. The session making the call survives, and the keys open to it.
  ASSERT_TRUE(service->account().replacePassword(locked.accessToken, newPassword("fresh"), token, std::nullopt));
  auto keys = service->account().keys(locked.accessToken);
  ASSERT_TRUE(keys);
  EXPECT_FALSE(keys->passwordCopyStale);
  EXPECT_EQ(keys->passwordCopy, newPassword("fresh").passwordCopy);
}

TEST_F(KeysTest, ARecoveryTokenNamesItsAccountAndExpiry) {
  signUp(email);
  const auto accountID = *service->account().accountID(email);
  // The address is given in other letters on purpose: the token must name the same account.
  auto opened = service->account().recoveryOpen("ADA@example.com", recoverySecretOf(email));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->recoveryCopy, copyNamed("recovery copy"));
  // The expiry is written in milliseconds since the epoch, 600'000 of them being the token's 600
  // seconds.
  const auto expiry = std::chrono::floor<std::chrono::milliseconds>(clock.now().time_since_epoch()).count() + 600'000;
  const std::string prefix = Wire::idText(accountID) + "." + std::to_string(expiry) + ".";
  EXPECT_TRUE(opened->recoveryToken.starts_with(prefix)) << opened->recoveryToken;
  // After the account id and the expiry, each closed by a dot, come 43 more characters.
  EXPECT_EQ(opened->recoveryToken.size(), prefix.size() + 43);
}

TEST_F(KeysTest, AWrongRecoverySecretLooksAlikeForKnownAndUnknownAddressesAndCountsWithSignIn) {
  signUp(email);
  EXPECT_EQ(outcomeText(service->account().recoveryOpen(email, bytes("wrong"))), "401 keys.recovery_wrong");
  EXPECT_EQ(outcomeText(service->account().recoveryOpen("nobody@example.com", bytes("wrong"))),
            "401 keys.recovery_wrong");
  // One wrong recovery secret and four wrong sign-ins make five failures on this address, the
  // number after which attempts must wait. The right recovery secret is then refused too. The try
  // for the unknown address does not count here.
  for (int failure = 0; failure < 4; ++failure) (void)service->account().signIn(email, bytes("wrong"), device());
  EXPECT_EQ(outcomeText(service->account().recoveryOpen(email, recoverySecretOf(email))),
            "429 keys.recovery_wrong after 2");
}

TEST_F(KeysTest, RecoveryCompletesOnceEndsEverySessionAndKeepsTheRecoveryKey) {
  auto first = signUp(email);
  auto second = signIn(email).session;
  auto token = service->account().recoveryOpen(email, recoverySecretOf(email))->recoveryToken;
  const auto laptop = device();
  // The recovery token alone is enough; no session is needed. Both earlier sessions end, and the
  // one for this device takes their place.
  auto session = service->account().recoveryComplete(token, newPassword("after recovery"), laptop);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->deviceID, laptop.id);
  EXPECT_EQ(outcomeText(service->account().keys(first.accessToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().keys(second.accessToken)), "401 account.session_expired");
  EXPECT_EQ(service->account().liveSessions(email), 1);
  // Completing a recovery uses the token up, whereas replacing a password lets it be used again.
  EXPECT_EQ(outcomeText(service->account().recoveryComplete(token, newPassword("again"), laptop)),
            "401 keys.recovery_wrong");
  EXPECT_EQ(outcomeText(service->account().signIn(email, bytes("after recovery"), device())), "ok");
  // The recovery secret from the sign-up still works, because this road changes the password and
  // not the recovery key.
  EXPECT_EQ(outcomeText(service->account().recoveryOpen(email, recoverySecretOf(email))), "ok");
}

TEST_F(KeysTest, ARecoveryTokenExpiresAfter600Seconds) {
  signUp(email);
  auto token = service->account().recoveryOpen(email, recoverySecretOf(email))->recoveryToken;
  advance(600);
  // Refused at 600 seconds exactly. The expired token is still in the table, so it is the time
  // that refuses it.
  EXPECT_EQ(outcomeText(service->account().recoveryComplete(token, newPassword("late"), device())),
            "401 keys.recovery_wrong");
  EXPECT_TRUE(service->snapshot().tables.recoveryTokens.contains(tokenDigest(token)));  // left in the table
}

TEST_F(KeysTest, AResetOfAnUnknownAddressAnswersAnIdThatNoCodeOpens) {
  auto challenge = service->account().passwordResetStart("nobody@example.com");
  // The answer has the same form as for a known address, so it does not give away that no account
  // exists.
  ASSERT_TRUE(challenge);
  EXPECT_EQ(service->account().latestCode("nobody@example.com"), std::nullopt);
  EXPECT_EQ(outcomeText(service->account().passwordResetComplete(*challenge, "000000", bytes("s"), bytes("salt"),
                                                                 KDFParameters::standard())),
            "400 account.code_wrong");
}

TEST_F(KeysTest, AResetEndsOnlyLockedSessionsAndLeavesTheCopy) {
  // This session is from before any reset, so it outlasts both; the one signed in between them is
  // ended by the second.
  auto open = signUp(email);
  resetPassword("second secret");
  auto locked = service->account().signIn(email, bytes("second secret"), device())->session;
  resetPassword("third secret");
  EXPECT_EQ(outcomeText(service->account().keys(locked.accessToken)), "401 account.session_expired");
  EXPECT_EQ(outcomeText(service->account().keys(open.accessToken)), "ok");
  // Two resets later the copy is still the one from the sign-up. A reset changes the sign-in
  // secret and salt, and cannot seal the key anew.
  EXPECT_EQ(service->account().copies(email)->first, copyNamed("password copy"));
  const auto account = service->snapshot().tables.accounts.at(email);
  EXPECT_EQ(account.salt, bytes("reset salt"));
  EXPECT_EQ(account.passwordResetAt, clock.now());
}

}  // namespace
}  // namespace tallowmere::testing
