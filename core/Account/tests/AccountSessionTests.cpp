/*
 * Checks what a signed-in account keeps on a computer: the session as a JSON document, and the
 * small items stored beside it in a `SecretStore`. `AccountLocalItems` is driven over an in-memory
 * store that the test also holds, so the test can read the raw bytes written and plant damaged
 * ones. Damaged items come back as absent, and a store whose calls all fail is read the same way,
 * while `store` reports the failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Account/AccountLocalItems.hpp"
#include "core/Account/AccountSession.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "packages/formats/JSONValue.hpp"

namespace {

using namespace tallowmere;

const base::UUID sessionUser = *base::UUID::fromText("77777777-6666-4555-8444-333333333333");

// Built anew on every call, so a test can alter its value and still compare with a fresh one. The
// unset optional is `recoveryKeyGivenAt`, whose absence the document test relies on.
AccountSession storedSession() {
  return {*base::UUID::fromText("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3"),
          "ada@example.org",
          *base::UUID::fromText("11111111-2222-4333-8444-555555555555"),
          "access-token",
          *marlowgate::Timestamp::fromText("2025-03-04T10:11:12.345+01:00"),
          "refresh-token",
          std::nullopt,
          true,
          {KeyCopyKind::password, KeyCopyKind::recovery, KeyCopyKind::recoveryKey}};
}

// The document as stored, with one member replaced or removed.
std::string sessionDocument(const std::string& key, std::optional<marlowgate::JSONValue> value) {
  auto json = marlowgate::JSONValue::parse(*storedSession().encoded(sessionUser));
  auto& object = *json->object();
  // When a member is to be removed, `key` has to name one the document holds, because the result
  // of `find` goes straight to `erase`.
  if (value)
    object.insert_or_assign(key, *value);
  else
    object.erase(object.find(key));
  return *json->print(marlowgate::JSONStyle::pretty);
}

TEST(AccountSession, DocumentRoundTripsWithItsEnvelope) {
  auto text = storedSession().encoded(sessionUser);
  ASSERT_TRUE(text);
  auto json = marlowgate::JSONValue::parse(*text);
  ASSERT_TRUE(json);
  const auto& object = *json->object();
  EXPECT_EQ(*object.at("kind").string(), "account-session");
  EXPECT_EQ(*object.at("formatVersion").integer(), 1);
  EXPECT_EQ(base::UUID::fromText(*object.at("userID").string()), sessionUser);
  EXPECT_EQ(*object.at("keyCopies").print(marlowgate::JSONStyle::compact), R"(["password","recovery","recovery_key"])");
  EXPECT_FALSE(object.contains("recoveryKeyGivenAt"));
  EXPECT_EQ(AccountSession::decoded(*text), storedSession());

  auto given = storedSession();
  given.recoveryKeyGivenAt = *marlowgate::Timestamp::fromText("2025-03-05T08:00:00.000-05:00");
  // An empty list of copies is a valid session, while a document with no `keyCopies` member is
  // refused in the next test.
  given.keyCopies = {};
  EXPECT_EQ(AccountSession::decoded(*given.encoded(sessionUser)), given);
}

TEST(AccountSession, UnreadableDocumentsAreNoSession) {
  // Each row but the last changes one member of a good document, so that member alone is the
  // cause. One unknown copy kind refuses the whole document and is not skipped.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"a newer version", sessionDocument("formatVersion", marlowgate::JSONValue(std::int64_t{2}))},
      {"another kind", sessionDocument("kind", marlowgate::JSONValue(std::string_view("recording-details")))},
      {"no key copies", sessionDocument("keyCopies", std::nullopt)},
      {"no stale flag", sessionDocument("passwordCopyStale", std::nullopt)},
      {"an unknown copy kind", sessionDocument("keyCopies", *marlowgate::JSONValue::parse(R"(["recoveryKey"])"))},
      {"not JSON", "account"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccountSession::decoded(c.text), std::nullopt);
  }
  // `decoded` is given no user to compare with, so a document naming another user still decodes.
  EXPECT_TRUE(AccountSession::decoded(
      sessionDocument("userID", marlowgate::JSONValue(std::string_view("99999999-8888-4777-8666-555555555555")))));
}

// A secret store whose every call fails, as a locked keyring does.
class LockedAccountSecrets final : public SecretStore {
 public:
  SecretResult<std::optional<base::Bytes>> read(SecretAccount) override { return locked(); }
  SecretResult<void> write(base::ByteView, SecretAccount) override { return locked(); }
  SecretResult<void> remove(SecretAccount) override { return locked(); }

 private:
  // One helper serves all three calls, since `std::unexpected` converts to a result of either
  // value type.
  static std::unexpected<SecretFailure> locked() { return std::unexpected(SecretFailure{SecretFailure::locked}); }
};

TEST(AccountLocalItems, KeepsTheFourItemsUnderTheirNames) {
  auto secrets = std::make_shared<MemorySecretStore>();
  AccountLocalItems items(secrets, sessionUser);
  EXPECT_EQ(items.session(), std::nullopt);
  EXPECT_TRUE(items.store(storedSession()));
  EXPECT_EQ(items.session(), storedSession());
  EXPECT_EQ(AccountSession::decoded(base::textOf(*secrets->read(SecretAccount::accountSession).value())),
            storedSession());

  items.markKey(storedSession().accountID);
  EXPECT_EQ(base::textOf(*secrets->read(SecretAccount::accountKeyMark).value()),
            "0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3");
  EXPECT_EQ(items.keyMark(), storedSession().accountID);
  // The mark is written in lower case but read in either case.
  ASSERT_TRUE(secrets->write(base::bytesOf("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3"), SecretAccount::accountKeyMark));
  EXPECT_EQ(items.keyMark(), storedSession().accountID);
  // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it, so these bytes are not valid
  // text, let alone an id, and the mark reads as absent.
  ASSERT_TRUE(secrets->write(base::Bytes{0xC3, 0x28, 0x41}, SecretAccount::accountKeyMark));
  EXPECT_EQ(items.keyMark(), std::nullopt);

  auto pending = RecoveryKey::make();
  items.holdPendingRecoveryKey(pending);
  EXPECT_EQ(items.pendingRecoveryKey(), pending);
  // One byte short of a recovery key's 20.
  ASSERT_TRUE(secrets->write(base::Bytes(19, 1), SecretAccount::recoveryKeyPending));
  EXPECT_EQ(items.pendingRecoveryKey(), std::nullopt);

  EXPECT_FALSE(items.pendingKeyIsReplacement());
  items.markPendingKeyAsReplacement();
  EXPECT_EQ(secrets->read(SecretAccount::recoveryKeyReplacing).value(), base::Bytes{0x01});
  // The item's length decides, not its value: a single zero byte still means replacement, an empty
  // item does not.
  for (const auto& [name, value, replacing] :
       {std::tuple{"zero byte", base::Bytes{0x00}, true}, std::tuple{"empty", base::Bytes{}, false}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(secrets->write(value, SecretAccount::recoveryKeyReplacing));
    EXPECT_EQ(items.pendingKeyIsReplacement(), replacing);
  }

  items.clearPendingRecoveryKey();
  EXPECT_EQ(secrets->read(SecretAccount::recoveryKeyPending).value(), std::nullopt);
  EXPECT_EQ(secrets->read(SecretAccount::recoveryKeyReplacing).value(), std::nullopt);

  // Marked again because the item last held unreadable bytes; without this the last check would
  // pass even if `removeSession` left the mark alone.
  items.markKey(storedSession().accountID);
  items.removeSession();
  EXPECT_EQ(items.session(), std::nullopt);
  EXPECT_EQ(items.keyMark(), std::nullopt);
}

TEST(AccountLocalItems, RemoveAllTakesEveryItemAndIsHarmlessOnNone) {
  auto secrets = std::make_shared<MemorySecretStore>();
  AccountLocalItems items(secrets, sessionUser);
  items.removeAll();
  ASSERT_TRUE(items.store(storedSession()));
  items.markKey(storedSession().accountID);
  items.holdPendingRecoveryKey(RecoveryKey::make());
  items.markPendingKeyAsReplacement();
  items.keepDevices(base::bytesOf("{}"));
  // An item that is not the account's, in the same store: `removeAll` must go by name and not
  // empty the store.
  ASSERT_TRUE(secrets->write(base::bytesOf("kept"), SecretAccount::openAIKey));
  items.removeAll();
  for (auto account : {SecretAccount::accountSession, SecretAccount::accountKeyMark, SecretAccount::recoveryKeyPending,
                       SecretAccount::recoveryKeyReplacing, SecretAccount::accountDevices})
    EXPECT_EQ(secrets->read(account).value(), std::nullopt);
  EXPECT_EQ(secrets->read(SecretAccount::openAIKey).value(), base::bytesOf("kept"));
}

TEST(AccountLocalItems, AFailingStoreReadsAsNothingAndStoreSaysSo) {
  AccountLocalItems items(std::make_shared<LockedAccountSecrets>(), sessionUser);
  EXPECT_FALSE(items.store(storedSession()));
  EXPECT_EQ(items.session(), std::nullopt);
  EXPECT_EQ(items.keyMark(), std::nullopt);
  EXPECT_EQ(items.pendingRecoveryKey(), std::nullopt);
  EXPECT_FALSE(items.pendingKeyIsReplacement());
  // No result is checked: the call only has to come back when the removals fail.
  items.removeAll();
}

}  // namespace
