// The recovery key over a scripted service: what the service is offered of it, and a replacement
// whose answer was lost, found again on the service and settled after a relaunch.
#include <gtest/gtest.h>

#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;

class AccountRecoveryKeyTest : public AccountModelTest {};

TEST_F(AccountRecoveryKeyTest, AGuessedCopyNeverStopsTheRecoveryKeyBeingOffered) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  make();
  finish([&](auto done) { model->recoveryKey().refreshRecoveryKeyFacts(done); });  // the keys read fails
  EXPECT_EQ(model->recoveryKey().hasRecoveryKeyCopy(), true) << "guessed, so the views offer the buttons";

  std::optional<SealedBytes> stored;
  service->onKeys = [&](const std::string&) { return ServiceResult<ServiceKeys>(account.keys()); };
  service->onStoreRecoveryKeyCopy = [&](const std::string&, const SealedBytes& copy) {
    stored = copy;
    main.post([] {});
    return ServiceDone{};
  };
  items().holdPendingRecoveryKey(account.recoveryKey);
  make();
  ASSERT_TRUE(model->recoveryKey().pendingRecoveryKey());
  finish([&](auto done) { model->recoveryKey().refreshRecoveryKeyFacts(done); });  // nothing: a key is pending
  model->recoveryKey().confirmRecoveryKeyKept();
  main.runUntil([&] { return stored.has_value(); });
  EXPECT_EQ(account.key.openRecoveryKey(*stored, account.id), account.recoveryKey);
  EXPECT_EQ(items().pendingRecoveryKey(), std::nullopt);
  EXPECT_TRUE(model->session()->recoveryKeyGivenAt);
}

TEST_F(AccountRecoveryKeyTest, AReplacementWhoseAnswerWasLostIsFoundOnTheService) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  auto next = RecoveryKey::make();
  std::optional<NewRecoveryKey> taken;
  bool reachable = true;
  auto madeAt = clock->now() - std::chrono::hours(1);
  service->onReplaceRecoveryKey = [&](const std::string&, const NewRecoveryKey& key) {
    taken = key;  // carried out, but the answer does not come back
    return ScriptedService::unreachable<ServiceMoment>();
  };
  service->onKeys = [&](const std::string&) -> ServiceResult<ServiceKeys> {
    if (!reachable) return ScriptedService::unreachable<ServiceKeys>();
    auto keys = account.keys();
    if (taken) keys.recoveryKeyCopy = taken->recoveryKeyCopy;
    keys.recoveryKeyMadeAt = madeAt;
    return keys;
  };
  auto environmentKey = [&] { return next; };
  make();
  // Not the environment's maker of this fixture: the key the service will hold is `next`.
  model.reset();
  auto env = environment();
  env.account.makeRecoveryKey = environmentKey;
  model = AccountModel::make(
      env, [] {}, main);

  reachable = false;
  auto first = await<KeyReplacement>([&](auto answer) { model->recoveryKey().replaceRecoveryKey(answer); });
  EXPECT_FALSE(first.isMade()) << "neither the answer nor the check came back";
  EXPECT_EQ(items().pendingRecoveryKey(), next);
  EXPECT_TRUE(items().pendingKeyIsReplacement());

  reachable = true;
  auto second = await<KeyReplacement>([&](auto answer) { model->recoveryKey().replaceRecoveryKey(answer); });
  EXPECT_EQ(second.made, next) << "a second attempt sends the same key";
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), next);
  EXPECT_TRUE(model->recoveryKey().pendingKeyReplacesOld());
  EXPECT_FALSE(model->recoveryKey().pendingKeyNeedsProof());
  EXPECT_EQ(model->recoveryKey().recoveryKeyMadeAt(), madeAt);

  // A relaunch before the person confirmed: settled from the service's copy, shown after a proof.
  make();
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), std::nullopt);
  finish([&](auto done) { model->recoveryKey().settlePendingRecoveryKey(done); });
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), next);
  EXPECT_TRUE(model->recoveryKey().pendingKeyNeedsProof());

  // One the service never took is forgotten.
  taken.reset();
  make();
  finish([&](auto done) { model->recoveryKey().settlePendingRecoveryKey(done); });
  EXPECT_EQ(model->recoveryKey().pendingRecoveryKey(), std::nullopt);
  EXPECT_EQ(items().pendingRecoveryKey(), std::nullopt);
  EXPECT_FALSE(items().pendingKeyIsReplacement());
}

}  // namespace
