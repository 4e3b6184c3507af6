// The signed-in call of the sharing pass and this account's share key pair read through it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Clock.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/tests/SharesTestService.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace tallowmere {
namespace {

using sharestest::SharesTestService;

// Runs SharesPass over a scripted service to check how a signed-in call turns token, body and
// failures into one answer, and how the account's share key pair is read, opened and kept. Each
// test builds a pass with an authorize function of its choice, or with the plain one from signedIn
// that hands over a fixed token. Tests of the key pair first set keysAnswer on the service double
// that all passes of a test share, then compare the pair or the error that sharePair gives.
const AccountKey callAccountKey = *AccountKey::fromBytes(sharingtest::countingBytes(40, 32));
const ServiceError callExpired =
    ServiceRefused{.status = 401, .code = "account.session_expired", .retryAfterSeconds = std::nullopt};

class SharesPassCalls : public ::testing::Test {
 protected:
  // Replaces the pass held in pass_, so a reference from an earlier passWith or signedIn dangles
  // once this runs again. The service double stays the same, and with it the counts and answers of
  // earlier passes.
  SharesPass& passWith(SharesSetup::Authorize authorize) {
    SharesSetup setup;
    setup.service = service_;
    setup.accountID = sharingtest::accountA;
    setup.accountKey = callAccountKey;
    setup.clock = std::make_shared<base::ManualClock>();
    setup.authorize = std::move(authorize);
    pass_ = std::make_unique<SharesPass>(std::move(setup));
    return *pass_;
  }
  SharesPass& signedIn() {
    return passWith([](const SharesSetup::Body& body) { return body("token"); });
  }
  // Seals the private half under the given account key but for accountA, the account ID passWith
  // sets up. A test that wants a copy the pass can't open therefore varies only the key.
  ServiceKeys keysOf(const ShareKeyPair& pair, const AccountKey& sealedUnder) const {
    ServiceKeys keys;
    keys.privateKeyCopy = *pair.sealPrivateKey(sealedUnder, sharingtest::accountA);
    keys.publicKey = base::Bytes(pair.publicKey().begin(), pair.publicKey().end());
    return keys;
  }

  std::shared_ptr<SharesTestService> service_ = std::make_shared<SharesTestService>();
  std::unique_ptr<SharesPass> pass_;
};

TEST_F(SharesPassCalls, PassesEveryFailureOnUnchanged) {
  const std::vector<ServiceError> failures{
      ServiceRefused{.status = 429, .code = "request.too_many", .retryAfterSeconds = 30},
      ServiceUnreachable{},
      ServiceBadAnswer{},
  };
  auto& pass = signedIn();
  for (const auto& failure : failures) {
    // The body fails with a token in hand, so the error has to travel through the authorize
    // function and out of call with its status, code and seconds intact.
    auto answer = pass.call<int>([&](const std::string&) -> ServiceResult<int> { return std::unexpected(failure); });
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), failure);
  }
  auto& expired = passWith([](const SharesSetup::Body&) -> ServiceDone { return std::unexpected(callExpired); });
  // Tells a body that was skipped from one that ran and had its answer dropped; the error alone
  // would look the same in both cases.
  bool ran = false;
  auto answer = expired.call<int>([&](const std::string&) -> ServiceResult<int> {
    ran = true;
    return 1;
  });
  EXPECT_EQ(answer.error(), callExpired);
  EXPECT_FALSE(ran);
}

TEST_F(SharesPassCalls, ASupplierThatNeverRanTheBodyGivesABadAnswer) {
  // The authorize function reports success without calling the body, so there is no int to return.
  // Success without a value must become an error here, not a default 0.
  auto& pass = passWith([](const SharesSetup::Body&) -> ServiceDone { return {}; });
  EXPECT_EQ(pass.call<int>([](const std::string&) -> ServiceResult<int> { return 1; }).error(),
            ServiceError(ServiceBadAnswer{}));
  // The overload without a value needs the same check, since its plain success would otherwise
  // hide that nothing was sent.
  EXPECT_EQ(pass.call(SharesSetup::Body([](const std::string&) -> ServiceDone { return {}; })).error(),
            ServiceError(ServiceBadAnswer{}));
}

TEST_F(SharesPassCalls, TheRunAfterARenewalGivesTheAnswer) {
  std::vector<std::string> tokens;
  auto& pass = passWith([](const SharesSetup::Body& body) -> ServiceDone {
    // Only a 401 leads to a second run. Success or another failure of the first run is handed back
    // as it is.
    if (auto first = body("old"); first || statusOf(first.error()) != 401) return first;
    return body("renewed");
  });
  auto answer = pass.call<std::string>([&](const std::string& token) -> ServiceResult<std::string> {
    tokens.push_back(token);
    if (token == "old")
      return std::unexpected(
          ServiceError(ServiceRefused{.status = 401, .code = "request.failed", .retryAfterSeconds = std::nullopt}));
    return "answer with " + token;
  });
  // The body runs twice, first failing with "old" and then answering with "renewed"; the first
  // run's error must not outlive the second run's answer.
  EXPECT_EQ(answer, "answer with renewed");
  EXPECT_EQ(tokens, (std::vector<std::string>{"old", "renewed"}));
}

// ---- the share key pair

TEST_F(SharesPassCalls, OpensTheKeyPairOnceAndKeepsIt) {
  const auto pair = sharingtest::keysA();
  service_->keysAnswer = keysOf(pair, callAccountKey);
  auto& pass = signedIn();
  ASSERT_EQ(pass.sharePair(), pair);
  // From here the service can't be reached, so the second sharePair can succeed only from the pair
  // kept by the first.
  service_->keysAnswer = std::unexpected(ServiceError(ServiceUnreachable{}));
  EXPECT_EQ(pass.sharePair(), pair);
  EXPECT_EQ(service_->count("keys"), 1u);
}

TEST_F(SharesPassCalls, RefusesKeysThatAreMissingUnopenableOrNotThePublishedOnes) {
  const auto pair = sharingtest::keysA();
  struct Case {
    const char* shows;
    ServiceKeys keys;
    SharesFailure failure;
  };
  auto otherPublished = keysOf(pair, callAccountKey);
  // Flips the lowest bit of the last byte. The private key copy still opens under the right
  // account key, so only the comparison with the published key can refuse this case.
  otherPublished.publicKey->back() ^= 1;
  auto noPrivate = keysOf(pair, callAccountKey);
  noPrivate.privateKeyCopy.reset();
  const std::vector<Case> cases{
      {"no private key copy", noPrivate, ShareRefusal::unreadable},
      {"sealed under another account key", keysOf(pair, AccountKey::make()), ShareRefusal::unreadable},
      {"a published key one byte off", otherPublished, ShareRefusal::unreadable},
  };
  for (const auto& c : cases) {
    service_->keysAnswer = c.keys;
    // A new pass for each case, as one that already kept a pair would not look at the bad keys.
    auto& pass = signedIn();
    EXPECT_EQ(pass.sharePair().error(), c.failure) << c.shows;
    // Nothing was kept: the next call asks again.
    service_->keysAnswer = keysOf(pair, callAccountKey);
    EXPECT_EQ(pass.sharePair(), pair) << c.shows;
  }
}

TEST_F(SharesPassCalls, TakesAPairWithoutAPublishedKeyAsItOpens) {
  const auto pair = sharingtest::keysB();
  auto keys = keysOf(pair, callAccountKey);
  // With no published key there is nothing to compare against, and the opened pair is accepted by
  // itself.
  keys.publicKey.reset();
  service_->keysAnswer = keys;
  EXPECT_EQ(signedIn().sharePair(), pair);
}

}  // namespace
}  // namespace tallowmere
