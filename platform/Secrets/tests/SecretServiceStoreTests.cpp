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
#include <vector>

#include "base/SecretBytes.hpp"
#include "base/tests/EnvironmentOverride.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Account/tests/KeyCopiesInMemory.hpp"
#include "core/Secrets/Identifiers.hpp"
#include "platform/Secrets/SecretServiceAccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceStore.hpp"
#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "testsupport/Eventually.hpp"

namespace {

using namespace tallowmere;
using tallowmere::platform::SecretServiceAccountKeyStore;
using tallowmere::platform::SecretServiceStore;

using tallowmere::testsupport::EnvironmentOverride;
using tallowmere::testsupport::eventually;
using tallowmere::testsupport::KeyCopiesInMemory;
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

// What a command printed on its standard output.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

// The daemon's answer to a search of a service's items, as any other program would ask it:
// "(@ao [unlocked paths], [locked paths])".
std::string searchedOverTheBus(const std::string& service, const std::string& account) {
  return outputOf(
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
      "--method org.freedesktop.Secret.Service.SearchItems \"{'service': '" +
      service + "', 'account': '" + account + "'}\" 2>/dev/null");
}

// The label of the one item of a service and account, read over the bus as any other program would.
std::string secretItemLabel(const std::string& service, const std::string& account) {
  auto run = outputOf;
  auto found = searchedOverTheBus(service, account);
  auto start = found.find("'/");
  if (start == std::string::npos) return "<no item>";
  auto path = found.substr(start + 1, found.find('\'', start + 1) - start - 1);
  auto label = run("gdbus call --session --dest org.freedesktop.secrets --object-path " + path +
                   " --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Item Label 2>/dev/null");
  auto open = label.find("<'");
  return open == std::string::npos ? "<no label>" : label.substr(open + 2, label.find("'>") - open - 2);
}

TEST_F(SecretServiceStoreWithKeyring, AccountKeysAreItemsOfTheirOwnService) {
  SecretServiceAccountKeyStore keys(SecretServiceAccountKeyStore::testsService);
  auto account = *base::UUID::fromText("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
  const std::string lower = "0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3";

  auto missing = keys.read(account);
  ASSERT_TRUE(missing) << missing.error().status;
  EXPECT_FALSE(*missing);
  EXPECT_TRUE(keys.remove(account));
  EXPECT_FALSE(keys.attributes(account));
  EXPECT_TRUE(keys.accountIDs().empty());

  ASSERT_TRUE(keys.write(account, base::Bytes(32, 7)));
  ASSERT_TRUE(keys.write(account, base::Bytes(32, 8)));
  EXPECT_EQ(keys.read(account).value(), base::Bytes(32, 8));
  EXPECT_EQ(secretItemLabel(SecretServiceAccountKeyStore::testsService, lower), "Tallowmere account key");
  // The item is found by the lower-case text, the form every computer writes.
  tallowmere::platform::SecretServiceItems items(SecretServiceAccountKeyStore::testsService);
  EXPECT_EQ(items.read(lower).value(), base::Bytes(32, 8));
  EXPECT_EQ(keys.attributes(account), (AccountKeyStore::Attributes{false, "app.tallowmere.account-key.tests"}));
  EXPECT_EQ(keys.accountIDs(), std::vector<base::UUID>{account});

  ASSERT_TRUE(keys.remove(account));
  EXPECT_FALSE(keys.read(account).value());
  EXPECT_FALSE(keys.attributes(account));
}

// A later write changes the key only: a label the person gave the item stays.
TEST_F(SecretServiceStoreWithKeyring, AccountKeyWritesKeepAnItemsLabel) {
  const std::string service = "app.tallowmere.account-key.labels";
  SecretServiceAccountKeyStore keys(service);
  tallowmere::platform::SecretServiceItems items(service);
  auto account = base::UUID::random();
  auto lower = lowerIDText(account);
  ASSERT_TRUE(items.write(lower, base::Bytes(32, 1), "Renamed by the person"));
  ASSERT_TRUE(keys.write(account, base::Bytes(32, 2)));
  EXPECT_EQ(secretItemLabel(service, lower), "Renamed by the person");
  EXPECT_EQ(keys.read(account).value(), base::Bytes(32, 2));

  // Items of the service whose account is no identifier are not accounts.
  ASSERT_TRUE(items.write("not-an-identifier", base::Bytes(32, 3), "Something else"));
  EXPECT_EQ(keys.accountIDs(), std::vector<base::UUID>{account});
}

// Whether a computer holds an account's key is asked without reading the key: asking again and
// again leaves no further copy of it in memory.
TEST_F(SecretServiceStoreWithKeyring, AskingWhetherAKeyIsThereLeavesNoCopyOfIt) {
  KeyCopiesInMemory memory;
  if (!memory.usable()) GTEST_SKIP() << "this system does not let a program read its own memory";
  SecretServiceAccountKeyStore keys("app.tallowmere.account-key.presence");
  auto account = base::UUID::random();
  const auto key = AccountKey::make();
  ASSERT_TRUE(keys.write(account, key.bytes()));
  const base::SecretBytes needle(key.bytes().subspan(SymmetricKey::byteCount / 2));
  const auto before = memory.count(needle.view());
  for (int ask = 0; ask < 5; ++ask) ASSERT_TRUE(keys.attributes(account));
  EXPECT_EQ(memory.count(needle.view()), before) << "found in " << memory.lastPlaces();
}

// Last in the suite: the keyring stays locked afterwards.
TEST_F(SecretServiceStoreWithKeyring, LockedItemsAreFailuresAndIdentifiersAreNotMadeOverThem) {
  SecretServiceStore store("app.tallowmere.locked");
  auto kept = Identifiers::load(store);
  ASSERT_TRUE(kept.werePersisted);
  SecretServiceAccountKeyStore keys("app.tallowmere.account-key.locked");
  auto account = base::UUID::random();
  ASSERT_TRUE(keys.write(account, base::Bytes(32, 5)));
  ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                        "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/aliases/default "
                        ">/dev/null 2>&1"),
            0);
  // The daemon settles into the locked state in its own time: wait until it lists the item among
  // the locked ones, so that what follows is asked of a keyring that is locked.
  const auto userAccount = std::string(base::toText(SecretAccount::userID));
  ASSERT_TRUE(eventually([&] {
    return searchedOverTheBus("app.tallowmere.locked", userAccount).contains("[], [objectpath");
  })) << "the daemon never listed the item as locked: "
      << searchedOverTheBus("app.tallowmere.locked", userAccount);

  auto read = store.read(SecretAccount::userID);
  ASSERT_FALSE(read) << (read->has_value() ? "the item's value was read" : "no item was found");
  EXPECT_EQ(read.error().status, SecretFailure::locked);
  // A locked account key is a failure, not a missing key, and is never written over.
  auto key = keys.read(account);
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().status, SecretFailure::locked);
  auto written = keys.write(account, base::Bytes(32, 6));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().status, SecretFailure::locked);
  EXPECT_FALSE(keys.attributes(account));

  auto whileLocked = Identifiers::load(store);
  EXPECT_FALSE(whileLocked.werePersisted);
  EXPECT_NE(whileLocked.userID, kept.userID);
}

}  // namespace
