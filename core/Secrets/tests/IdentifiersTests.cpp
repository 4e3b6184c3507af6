/*
 * Checks how `Identifiers::load` takes its three identifiers from a secret store, makes those it
 * cannot read, and reports what was created and whether the result was kept. The plain tests run
 * on a `MemorySecretStore`, which is itself tested first. The table of cases and the last test
 * wrap such a store in one that can refuse reads or writes per account, and seed or inspect the
 * wrapped store directly. Each test builds its own store, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/Secrets/Identifiers.hpp"
#include "core/Secrets/MemorySecretStore.hpp"

namespace {

using namespace tallowmere;

// A memory store whose reads or writes fail for chosen accounts, and which counts writes.
class FaultyStore final : public SecretStore {
 public:
  std::set<SecretAccount> failingReads;
  std::set<SecretAccount> failingWrites;
  std::vector<SecretAccount> writes;
  // Public so that a test can seed or inspect items past the injected faults and without adding to
  // `writes`.
  MemorySecretStore inner;

  SecretResult<std::optional<base::Bytes>> read(SecretAccount account) override {
    if (failingReads.contains(account)) return std::unexpected(SecretFailure{SecretFailure::locked});
    return inner.read(account);
  }
  SecretResult<void> write(base::ByteView bytes, SecretAccount account) override {
    // Recorded before the fault check, so a refused write counts as an attempt; "everyWriteFails"
    // relies on this to expect three writes.
    writes.push_back(account);
    if (failingWrites.contains(account)) return std::unexpected(SecretFailure{SecretFailure::serviceUnavailable});
    return inner.write(bytes, account);
  }
  SecretResult<void> remove(SecretAccount account) override { return inner.remove(account); }
};

std::string stored(SecretStore& store, SecretAccount account) {
  auto read = store.read(account);
  return read && *read ? base::textOf(**read) : std::string("<none>");
}

TEST(MemorySecretStore, MissingItemsReadAsNoneAndLastWriteWins) {
  MemorySecretStore store;
  for (auto account : base::allCases<SecretAccount>()) {
    auto read = store.read(account);
    // The outer result says whether the read worked and the inner optional whether an item exists.
    // This must be an ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);
    EXPECT_TRUE(store.remove(account));
  }
  ASSERT_TRUE(store.write(base::bytesOf("one"), SecretAccount::openAIKey));
  ASSERT_TRUE(store.write(base::bytesOf("two"), SecretAccount::openAIKey));
  EXPECT_EQ(stored(store, SecretAccount::openAIKey), "two");
  ASSERT_TRUE(store.remove(SecretAccount::openAIKey));
  EXPECT_EQ(stored(store, SecretAccount::openAIKey), "<none>");
}

TEST(SecretAccount, RawNamesAreExact) {
  EXPECT_EQ(base::fromText<SecretAccount>("openai-key"), SecretAccount::openAIKey);
  EXPECT_FALSE(base::fromText<SecretAccount>("OpenAI-Key"));
  // Pins the number of accounts, so adding one to the enum means changing this line too. The loop
  // below then checks that each name converts back to its own account.
  EXPECT_EQ(base::allCases<SecretAccount>().size(), 9u);
  for (auto account : base::allCases<SecretAccount>())
    EXPECT_EQ(base::fromText<SecretAccount>(base::toText(account)), account);
}

TEST(Identifiers, MadeOnceStoredAsUpperCaseTextAndKept) {
  MemorySecretStore store;
  auto first = Identifiers::load(store);
  EXPECT_TRUE(first.userIDWasCreated);
  EXPECT_TRUE(first.installIDWasCreated);
  EXPECT_TRUE(first.werePersisted);
  EXPECT_NE(first.userID, first.installID);
  EXPECT_NE(first.installID, first.deviceID);
  EXPECT_NE(first.userID, first.deviceID);

  auto text = stored(store, SecretAccount::userID);
  // 32 hex digits and 4 hyphens make 36 characters.
  EXPECT_EQ(text.size(), 36u);
  EXPECT_EQ(text, first.userID.text());
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);

  // A second load on the same store stands for the next launch: it must find the three items and
  // create nothing.
  auto second = Identifiers::load(store);
  EXPECT_EQ(second.userID, first.userID);
  EXPECT_EQ(second.installID, first.installID);
  EXPECT_EQ(second.deviceID, first.deviceID);
  EXPECT_FALSE(second.userIDWasCreated);
  EXPECT_FALSE(second.installIDWasCreated);
  EXPECT_TRUE(second.werePersisted);
}

TEST(Identifiers, LowerCaseStoredTextIsTheSameIdentifier) {
  MemorySecretStore store;
  ASSERT_TRUE(store.write(base::bytesOf("6ba7b810-9dad-11d1-80b4-00c04fd430c8"), SecretAccount::userID));
  auto loaded = Identifiers::load(store);
  EXPECT_FALSE(loaded.userIDWasCreated);
  // The lower-case item parses as an identifier, and `text()` gives it back in upper case, so
  // compare identifiers rather than stored text.
  EXPECT_EQ(loaded.userID.text(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
}

struct StoreCase {
  const char* name;
  std::set<SecretAccount> failingReads;
  std::set<SecretAccount> failingWrites;
  const char* storedInstallID;  // nullptr: no item
  bool userCreated;
  bool installCreated;
  bool persisted;
  // Attempted writes in order, including refused ones.
  std::vector<SecretAccount> expectedWrites;
};

class IdentifiersOverStores : public ::testing::TestWithParam<StoreCase> {};

TEST_P(IdentifiersOverStores, CreatedAndPersistedFollowTheStore) {
  const auto& c = GetParam();
  FaultyStore store;
  store.failingReads = c.failingReads;
  store.failingWrites = c.failingWrites;
  if (c.storedInstallID) {
    // Seeded through `inner`, so that neither `failingWrites` nor the `writes` log is touched by
    // the set-up.
    ASSERT_TRUE(store.inner.write(base::bytesOf(c.storedInstallID), SecretAccount::installID));
  }

  auto loaded = Identifiers::load(store);
  EXPECT_EQ(loaded.userIDWasCreated, c.userCreated);
  EXPECT_EQ(loaded.installIDWasCreated, c.installCreated);
  EXPECT_EQ(loaded.werePersisted, c.persisted);
  // Compares whole vectors, so the order user, install, device matters as well as which accounts
  // were written.
  EXPECT_EQ(store.writes, c.expectedWrites);
  if (c.storedInstallID && c.failingReads.contains(SecretAccount::installID)) {
    // The unreadable item is left exactly as it was.
    EXPECT_EQ(stored(store.inner, SecretAccount::installID), c.storedInstallID);
  }
}

constexpr auto user = SecretAccount::userID;
constexpr auto install = SecretAccount::installID;
constexpr auto device = SecretAccount::deviceID;
// Upper case on purpose: the last test compares it with `text()`, which gives upper case.
constexpr const char* kept = "0E7B3C4A-1111-4222-8333-944455556666";

// An item that reads as missing or malformed is made and written, while one whose read fails is
// made but not written. With only install locked, the writes are therefore {user, device}, install
// counts as created and persisted is false. A refused write does not stop the later ones, and a
// failure on device alone is enough to clear persisted. The lambda names each case after its row;
// GoogleTest needs these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentifiersOverStores,
    ::testing::Values(
        StoreCase{"emptyStore", {}, {}, nullptr, true, true, true, {user, install, device}},
        StoreCase{"storedInstallKept", {}, {}, kept, true, false, true, {user, device}},
        StoreCase{"installNotAnIdentifierIsReplaced", {}, {}, "not-an-id", true, true, true, {user, install, device}},
        StoreCase{"deviceWriteFails", {}, {device}, nullptr, true, true, false, {user, install, device}},
        StoreCase{"everyWriteFails", {}, {user, install, device}, nullptr, true, true, false, {user, install, device}},
        StoreCase{"lockedInstallIsNeverOverwritten", {install}, {}, kept, true, true, false, {user, device}},
        StoreCase{"lockedStoreWritesNothing", {user, install, device}, {}, nullptr, true, true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Identifiers, LockedItemGivesAFreshIdentifierForThisProcessOnly) {
  FaultyStore store;
  ASSERT_TRUE(store.inner.write(base::bytesOf(kept), SecretAccount::installID));
  store.failingReads = {SecretAccount::installID};
  auto locked = Identifiers::load(store);
  EXPECT_NE(locked.installID.text(), kept);

  store.failingReads.clear();  // unlocked on the next launch: the kept identifier is back
  auto unlocked = Identifiers::load(store);
  EXPECT_EQ(unlocked.installID.text(), kept);
  // The user identifier was writable during the locked load, so it was stored then and is read
  // back now.
  EXPECT_EQ(unlocked.userID, locked.userID);
}

}  // namespace
