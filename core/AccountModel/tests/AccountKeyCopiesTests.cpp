// The account key is read from the keyring into one held key and handed out by reference: asking
// for it again and again leaves no further copy of it anywhere in the program's memory, and a
// sign-in, which derives the password's keys and opens the key's copy, leaves none once it ends.
#include "base/SecretBytes.hpp"
#include "core/Account/tests/KeyCopiesInMemory.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;
using tallowmere::testsupport::KeyCopiesInMemory;

class AccountKeyCopies : public AccountModelTest {};

TEST_F(AccountKeyCopies, AskingForTheKeyTwentyTimesLeavesNoNewCopyInMemory) {
  KeyCopiesInMemory memory;
  if (!memory.usable()) GTEST_SKIP() << "this system does not let a program read its own memory";
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  auto& model = make();
  // The second half of the key: an allocator writes its own links over the start of a freed block.
  const auto bytes = account.key.bytes();
  const base::SecretBytes needle(bytes.subspan(bytes.size() / 2));

  const AccountKey* first = model.accountKey();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(*first, account.key);
  const auto before = memory.count(needle.view());
  ASSERT_GE(before, 1u) << "the search finds the held key itself";
  for (int call = 0; call < 20; ++call) {
    const AccountKey* again = model.accountKey();
    ASSERT_EQ(again, first) << "the one held key, by reference";
  }
  EXPECT_EQ(memory.count(needle.view()), before) << "copies of the key were left behind in memory";
}

// Counted against what still holds each key on purpose: the test's own account, the keyring's item
// (a local end keeps it) and the search's needle.
TEST_F(AccountKeyCopies, ASignInLeavesNoCopyOfItsKeysOnceItEnds) {
  KeyCopiesInMemory memory;
  if (!memory.usable()) GTEST_SKIP() << "this system does not let a program read its own memory";
  TestAccount account("correct horse battery");
  service->onSignInParameters = [&account](const std::string&) {
    return ServiceResult<SignInParameters>(SignInParameters{account.salt, KDFParameters::standard()});
  };
  service->onSignIn = [this, &account](const std::string& email, const base::Bytes&) {
    return ServiceResult<SignedIn>(SignedIn{serviceSession("access-1", "refresh-1"), account.id, email, false});
  };
  service->onKeys = [&account](const std::string&) { return ServiceResult<ServiceKeys>(account.keys()); };
  auto& model = make();
  const auto key = account.key.bytes();
  const base::SecretBytes keyNeedle(key.subspan(key.size() / 2));
  const auto unlocking = account.passwordKeys.unlockingKey.view();
  const base::SecretBytes unlockingNeedle(unlocking.subspan(unlocking.size() / 2));

  ASSERT_EQ(outcome([&](auto done) { model.signIn(account.email, "correct horse battery", done); }),
            AccountOutcome::done());
  ASSERT_EQ(*model.accountKey(), account.key);
  model.endLocally();
  ASSERT_EQ(model.accountKey(), nullptr);
  EXPECT_EQ(memory.count(keyNeedle.view()), 3u) << "account key, found in " << memory.lastPlaces();
  EXPECT_EQ(memory.count(unlockingNeedle.view()), 2u) << "unlocking key, found in " << memory.lastPlaces();
}

TEST_F(AccountKeyCopies, TheHeldKeyGoesWithTheSession) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  auto& model = make();
  ASSERT_NE(model.accountKey(), nullptr);
  model.endLocally();
  EXPECT_EQ(model.accountKey(), nullptr);
}

}  // namespace
