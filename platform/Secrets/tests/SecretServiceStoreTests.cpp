#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/tests/EnvironmentOverride.hpp"
#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "core/Secrets/Identifiers.hpp"
#include "platform/Secrets/SecretServiceAccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceStore.hpp"

namespace {

using namespace tallowmere;
using tallowmere::platform::SecretServiceAccountKeyStore;
using tallowmere::platform::SecretServiceStore;

using tallowmere::testsupport::EnvironmentOverride;
using tallowmere::testsupport::PrivateKeyring;
using tallowmere::testsupport::programIsInstalled;

// Without a Secret Service nothing is written anywhere else, and reads are failures, not "none",
// so that identifiers are never made over items that merely could not be reached.
// It runs first: libsecret keeps its connection to a service for the life of the process.
TEST(SecretServiceStoreWithoutService, EveryOperationFailsAsUnavailable) {
  auto home = std::filesystem::temp_directory_path() / ("tallowmere-nobus-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  EnvironmentOverride environment;
  environment.set("HOME", home.c_str());
  environment.set("XDG_RUNTIME_DIR", home.c_str());
  environment.set("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str());

  SecretServiceStore store("app.tallowmere.test");
  auto write = store.write(base::bytesOf("key"), SecretAccount::openAIKey);
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error().status, SecretFailure::serviceUnavailable);
  auto read = store.read(SecretAccount::userID);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().status, SecretFailure::serviceUnavailable);

  auto ids = Identifiers::load(store);
  EXPECT_FALSE(ids.werePersisted);
  std::error_code ignored;
  EXPECT_TRUE(std::filesystem::is_empty(home, ignored)) << "something was written in the clear";
  std::filesystem::remove_all(home, ignored);
}

// One keyring for the suite: libsecret keeps its connection to a service for the life of the process.
// Setup installs the daemon and the bus, so a keyring that does not start is a failure: a skip
// would let the real store go untested without anyone noticing.
class SecretServiceStoreWithKeyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* program : {"dbus-daemon", "gnome-keyring-daemon", "dbus-send", "gdbus"})
      if (!programIsInstalled(program)) missing_ += std::string(" ") + program;
    if (missing_.empty()) keyring_ = std::make_unique<PrivateKeyring>();
  }
  static void TearDownTestSuite() { keyring_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(missing_.empty()) << "not installed (scripts/setup.sh installs them):" << missing_;
    ASSERT_TRUE(keyring_->ready()) << "the keyring daemon did not start on its private bus";
  }
  static inline std::string missing_;
  static inline std::unique_ptr<PrivateKeyring> keyring_;
};

TEST_F(SecretServiceStoreWithKeyring, ItemsRoundTripPerAccountAndService) {
  SecretServiceStore store("app.tallowmere.test");
  SecretServiceStore other("app.tallowmere.other");

  auto missing = store.read(SecretAccount::openAIKey);
  ASSERT_TRUE(missing) << missing.error().status;
  EXPECT_FALSE(*missing);
  EXPECT_TRUE(store.remove(SecretAccount::openAIKey));

  base::Bytes binary{0x00, 0xFF, 0x10, 0x00, 0x7F};
  ASSERT_TRUE(store.write(base::bytesOf("first"), SecretAccount::openAIKey));
  ASSERT_TRUE(store.write(binary, SecretAccount::openAIKey));
  ASSERT_TRUE(store.write(base::bytesOf("session"), SecretAccount::accountSession));

  EXPECT_EQ(store.read(SecretAccount::openAIKey).value(), binary);
  EXPECT_EQ(store.read(SecretAccount::accountSession).value(), base::bytesOf("session"));
  EXPECT_FALSE(other.read(SecretAccount::openAIKey).value());

  ASSERT_TRUE(store.remove(SecretAccount::openAIKey));
  EXPECT_FALSE(store.read(SecretAccount::openAIKey).value());
  EXPECT_EQ(store.read(SecretAccount::accountSession).value(), base::bytesOf("session"));
}

TEST_F(SecretServiceStoreWithKeyring, IdentifiersAreKeptAcrossLoads) {
  SecretServiceStore store("app.tallowmere.ids");
  auto first = Identifiers::load(store);
  EXPECT_TRUE(first.werePersisted);
  EXPECT_TRUE(first.userIDWasCreated);
  auto second = Identifiers::load(store);
  EXPECT_EQ(second.userID, first.userID);
  EXPECT_EQ(second.deviceID, first.deviceID);
  EXPECT_FALSE(second.installIDWasCreated);
}

TEST_F(SecretServiceStoreWithKeyring, AccountKeysAreItemsOfTheirOwnService) {
  SecretServiceAccountKeyStore keys("app.tallowmere.test.account-key");
  auto account = base::UUID::random();
  EXPECT_FALSE(keys.attributes(account));
  ASSERT_TRUE(keys.write(account, base::Bytes(32, 7)));
  EXPECT_EQ(keys.read(account).value(), base::Bytes(32, 7));
  auto attributes = keys.attributes(account);
  ASSERT_TRUE(attributes);
  EXPECT_EQ(*attributes, (AccountKeyStore::Attributes{false, "app.tallowmere.test.account-key"}));
  ASSERT_TRUE(keys.remove(account));
  EXPECT_FALSE(keys.read(account).value());
}

// Last in the suite: the keyring stays locked afterwards.
TEST_F(SecretServiceStoreWithKeyring, LockedItemsAreFailuresAndIdentifiersAreNotMadeOverThem) {
  SecretServiceStore store("app.tallowmere.locked");
  auto kept = Identifiers::load(store);
  ASSERT_TRUE(kept.werePersisted);
  ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                        "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/aliases/default "
                        ">/dev/null 2>&1"),
            0);

  auto read = store.read(SecretAccount::userID);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().status, SecretFailure::locked);
  auto whileLocked = Identifiers::load(store);
  EXPECT_FALSE(whileLocked.werePersisted);
  EXPECT_NE(whileLocked.userID, kept.userID);
}

}  // namespace
