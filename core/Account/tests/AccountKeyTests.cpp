/*
 * Exercises the account's key material from creation to wiping: the account key, copies of it
 * sealed under another key, the recovery key sealed under it, and the share key pair whose private
 * scalar it seals. The sealing tests first check that a good box opens, then run a table whose
 * rows each depart from that case and must end in the same `KeyCopyRefused`. Some boxes are built
 * directly with `AESGCM::sealAppending`, which pins the exact associated data apart from the code
 * that normally writes it. The last tests cover destruction and the JSON form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/Hex.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace {

using namespace tallowmere;

// This id has letters in it, which the tests of lower-case associated data need; the other id is
// all digits and would read the same in either case.
const base::UUID copyAccount = *base::UUID::fromText("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
const base::UUID copyOtherAccount = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

base::Bytes resizedCopy(base::Bytes bytes, std::size_t count) {
  bytes.resize(count, 0x5A);
  return bytes;
}

TEST(AccountKey, MadeOnlyFromThirtyTwoBytes) {
  EXPECT_FALSE(AccountKey::fromBytes(base::Bytes(31, 1)));
  EXPECT_FALSE(AccountKey::fromBytes(base::Bytes(33, 1)));
  auto key = AccountKey::fromBytes(base::Bytes(32, 1));
  ASSERT_TRUE(key);
  EXPECT_EQ(base::Bytes(key->bytes().begin(), key->bytes().end()), base::Bytes(32, 1));
  EXPECT_NE(AccountKey::make(), AccountKey::make());
}

TEST(AccountKey, AssociatedDataNamesPurposeAndLowerCaseAccount) {
  // Written out in full because the text is authenticated with each copy: a change to the prefix,
  // the separators or a kind's name would stop existing copies from opening.
  EXPECT_EQ(base::textOf(AccountKey::copyAAD(copyAccount, KeyCopyKind::password)),
            "tallowmere/key-copy/v1|0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3|password");
  EXPECT_EQ(base::textOf(AccountKey::copyAAD(copyAccount, KeyCopyKind::recoveryKey)),
            "tallowmere/key-copy/v1|0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3|recovery_key");
}

TEST(AccountKey, KeyCopyOpensOnlyForItsKeyAccountAndKind) {
  auto accountKey = AccountKey::make();
  auto unlocking = SymmetricKey::make();
  auto salt = base::Bytes(16, 3);
  auto copy = accountKey.wrap(unlocking, copyAccount, KeyCopyKind::password, KDFParameters::standard(), salt,
                              AESGCM::randomNonce());
  ASSERT_TRUE(copy);
  // The 32 key bytes and AES-GCM's 16-byte tag; the nonce is held beside them, not in front.
  EXPECT_EQ(copy->ciphertext.size(), 48u);
  EXPECT_EQ(copy->nonce.size(), 12u);
  EXPECT_EQ(copy->kdf, KDFParameters::standard());
  EXPECT_EQ(copy->salt, salt);
  EXPECT_EQ(AccountKey::unwrap(*copy, unlocking, copyAccount, KeyCopyKind::password), accountKey);

  auto altered = *copy;
  // With the tag after the 32 encrypted bytes, as `sealAppending` lays it out, index 40 falls in
  // the tag: one changed bit there is enough for a refusal.
  altered.ciphertext[40] ^= 1;
  auto otherNonce = *copy;
  otherNonce.nonce[0] ^= 1;
  auto longNonce = *copy;
  longNonce.nonce.push_back(0);
  // The two length rows leave `kdf` and `salt` empty. A copy without them opens in the next test,
  // so their absence is not what gets these refused.
  struct Case {
    const char* name;
    KeyCopy copy;
    SymmetricKey key;
    base::UUID account;
    KeyCopyKind kind;
  } refused[] = {
      {"47 bytes",
       {resizedCopy(copy->ciphertext, 47), copy->nonce, {}, {}},
       unlocking,
       copyAccount,
       KeyCopyKind::password},
      {"49 bytes",
       {resizedCopy(copy->ciphertext, 49), copy->nonce, {}, {}},
       unlocking,
       copyAccount,
       KeyCopyKind::password},
      {"another key", *copy, SymmetricKey::make(), copyAccount, KeyCopyKind::password},
      {"another account", *copy, unlocking, copyOtherAccount, KeyCopyKind::password},
      {"presented as a recovery copy", *copy, unlocking, copyAccount, KeyCopyKind::recovery},
      {"altered ciphertext", altered, unlocking, copyAccount, KeyCopyKind::password},
      {"altered nonce", otherNonce, unlocking, copyAccount, KeyCopyKind::password},
      {"13-byte nonce", longNonce, unlocking, copyAccount, KeyCopyKind::password},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccountKey::unwrap(c.copy, c.key, c.account, c.kind), std::unexpected(KeyCopyRefused{}));
  }
}

// A copy sealed with the upper-case text of the account does not open: every computer binds the
// lower-case text.
TEST(AccountKey, CopiesBindTheLowerCaseAccountText) {
  auto accountKey = AccountKey::make();
  auto unlocking = SymmetricKey::make();
  auto nonce = AESGCM::randomNonce();
  KeyCopy upper{{}, base::Bytes(nonce.begin(), nonce.end()), {}, {}};
  ASSERT_TRUE(AESGCM::sealAppending(unlocking.view(), nonce,
                                    base::bytesOf("tallowmere/key-copy/v1|" + copyAccount.text() + "|recovery"),
                                    accountKey.bytes(), upper.ciphertext));
  EXPECT_FALSE(AccountKey::unwrap(upper, unlocking, copyAccount, KeyCopyKind::recovery));
  // The control: key, nonce, account and kind are the same, so the refusal above can only come
  // from the letter case of the account text.
  auto lower = accountKey.wrap(unlocking, copyAccount, KeyCopyKind::recovery, {}, {}, nonce);
  EXPECT_EQ(AccountKey::unwrap(*lower, unlocking, copyAccount, KeyCopyKind::recovery), accountKey);
}

TEST(AccountKey, RecoveryKeyCopyIsThirtySixBytesAndOpensOnlyHere) {
  auto accountKey = AccountKey::make();
  auto recoveryKey = RecoveryKey::make();
  auto sealed = accountKey.sealRecoveryKey(recoveryKey, copyAccount);
  ASSERT_TRUE(sealed);
  // 20 bytes of recovery key and the 16-byte tag.
  EXPECT_EQ(sealed->ciphertext.size(), 36u);
  EXPECT_EQ(sealed->nonce.size(), 12u);
  EXPECT_EQ(accountKey.openRecoveryKey(*sealed, copyAccount), recoveryKey);

  struct Case {
    const char* name;
    SealedBytes sealed;
    AccountKey key;
    base::UUID account;
  } refused[] = {
      {"35 bytes", {resizedCopy(sealed->ciphertext, 35), sealed->nonce}, accountKey, copyAccount},
      {"37 bytes", {resizedCopy(sealed->ciphertext, 37), sealed->nonce}, accountKey, copyAccount},
      {"another account key", *sealed, AccountKey::make(), copyAccount},
      {"another account", *sealed, accountKey, copyOtherAccount},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key.openRecoveryKey(c.sealed, c.account), std::unexpected(KeyCopyRefused{}));
  }
}

TEST(ShareKeyPair, PublicKeyIsTheUncompressedPointOfTheScalar) {
  auto pair = ShareKeyPair::make();
  // An uncompressed point is the byte 0x04 and two 32-byte coordinates: 1 + 32 + 32 = 65.
  EXPECT_EQ(pair.publicKey().size(), 65u);
  EXPECT_EQ(pair.publicKey()[0], 0x04);
  EXPECT_EQ(ShareKeyPair::fromPrivateKey(pair.privateKey()), pair);

  // The scalar 1 gives the curve's base point.
  base::Bytes one(32, 0);
  // Scalars are big-endian, so the last byte is the lowest.
  one[31] = 1;
  EXPECT_EQ(base::hex::encode(ShareKeyPair::fromPrivateKey(one)->publicKey()),
            "04"
            "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296"
            "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5");
  // A scalar with a leading zero byte keeps all 32 bytes.
  base::Bytes leadingZero(32, 0x11);
  // A number-to-bytes conversion that drops leading zeros would give 31 bytes here, a length
  // `fromPrivateKey` refuses.
  leadingZero[0] = 0;
  auto padded = ShareKeyPair::fromPrivateKey(leadingZero);
  ASSERT_TRUE(padded);
  EXPECT_EQ(base::Bytes(padded->privateKey().begin(), padded->privateKey().end()), leadingZero);

  // The order of the P-256 group. Valid scalars run from 1 to the order less one, so zero, the
  // order itself and all 0xFF are refused and the value just below the order is taken. Subtracting
  // from the last byte is enough, 0x51 to 0x50, with no borrow.
  auto order = *base::hex::decode("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");
  auto belowOrder = order;
  belowOrder[31] -= 1;
  EXPECT_FALSE(ShareKeyPair::fromPrivateKey(base::Bytes(32, 0)));
  EXPECT_FALSE(ShareKeyPair::fromPrivateKey(order));
  EXPECT_FALSE(ShareKeyPair::fromPrivateKey(base::Bytes(32, 0xFF)));
  EXPECT_FALSE(ShareKeyPair::fromPrivateKey(base::Bytes(31, 0x11)));
  EXPECT_TRUE(ShareKeyPair::fromPrivateKey(belowOrder));
}

TEST(ShareKeyPair, SealedPrivateKeyOpensOnlyForItsAccount) {
  auto accountKey = AccountKey::make();
  auto pair = ShareKeyPair::make();
  auto sealed = pair.sealPrivateKey(accountKey, copyAccount);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->ciphertext.size(), 48u);
  EXPECT_EQ(ShareKeyPair::open(*sealed, accountKey, copyAccount), pair);

  // Sealed bytes that authenticate but are no valid scalar are refused too.
  SealedBytes zero;
  auto nonce = AESGCM::randomNonce();
  zero.nonce.assign(nonce.begin(), nonce.end());
  // Sealed with the right key and the very text `open` binds, so decryption succeeds and the
  // refusal has to come from the check of the scalar.
  ASSERT_TRUE(AESGCM::sealAppending(accountKey.bytes(), nonce,
                                    base::bytesOf("tallowmere/share-key/v1|0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3"),
                                    base::Bytes(32, 0), zero.ciphertext));
  // At 16 bytes there is room for a tag and no ciphertext; at 17 one byte of ciphertext is left
  // beside it. Both end in the ordinary refusal.
  struct Case {
    const char* name;
    SealedBytes sealed;
    AccountKey key;
    base::UUID account;
  } refused[] = {
      {"16 bytes", {resizedCopy(sealed->ciphertext, 16), sealed->nonce}, accountKey, copyAccount},
      {"17 bytes: tried, and fails to open",
       {resizedCopy(sealed->ciphertext, 17), sealed->nonce},
       accountKey,
       copyAccount},
      {"another account key", *sealed, AccountKey::make(), copyAccount},
      {"another account", *sealed, accountKey, copyOtherAccount},
      {"the zero scalar", zero, accountKey, copyAccount},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShareKeyPair::open(c.sealed, c.key, c.account), std::unexpected(KeyCopyRefused{}));
  }
}

// Whether the key's bytes are anywhere in the memory an object of type T took, once it is gone.
template <typename T>
bool keyLeftBehind(const std::function<T()>& make, const std::function<base::Bytes(const T&)>& secret) {
  // The object is built inside this array so that its bytes can still be looked at after the
  // destructor has run. Only the object's own storage is searched, not memory it might point to.
  alignas(T) std::array<unsigned char, sizeof(T)> memory{};
  auto* object = new (memory.data()) T(make());
  const auto bytes = secret(*object);
  std::destroy_at(object);
  // An empty secret would be found at once and count as left behind, so an accessor that returns
  // nothing cannot make the test pass.
  return std::search(memory.begin(), memory.end(), bytes.begin(), bytes.end()) != memory.end();
}

TEST(KeyWiping, NoKeyIsLeftInTheMemoryItWasHeldIn) {
  const auto bytesOf = [](base::ByteView view) { return base::Bytes(view.begin(), view.end()); };
  EXPECT_FALSE(keyLeftBehind<SymmetricKey>(SymmetricKey::make, [&](const SymmetricKey& key) {
    return bytesOf(key.view());
  })) << "a symmetric key";
  EXPECT_FALSE(keyLeftBehind<AccountKey>(AccountKey::make, [&](const AccountKey& key) { return bytesOf(key.bytes()); }))
      << "the account key";
  EXPECT_FALSE(keyLeftBehind<ShareKeyPair>(ShareKeyPair::make, [&](const ShareKeyPair& pair) {
    return bytesOf(pair.privateKey());
  })) << "the share key pair's private key";
  // A copy is wiped when it goes too, and the original keeps its bytes meanwhile.
  const auto original = SymmetricKey::make();
  EXPECT_FALSE(keyLeftBehind<SymmetricKey>([&] { return original; },
                                           [&](const SymmetricKey& key) { return bytesOf(key.view()); }));
  EXPECT_NE(original, SymmetricKey{});
}

TEST(KeyCopy, CodedFormLeavesOutWhatIsAbsent) {
  KeyCopy bare{base::Bytes(48, 1), base::Bytes(12, 2), {}, {}};
  auto json = marlowgate::encodeJSON(bare, marlowgate::JSONStyle::compact);
  ASSERT_TRUE(json);
  // 48 and 12 bytes are multiples of three, so the base64 runs to 64 and 16 characters with no
  // padding. The exact text also pins the member order, and that an absent `kdf` or `salt` is left
  // out and not written as null.
  EXPECT_EQ(*json, R"({"ciphertext":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB",)"
                   R"("nonce":"AgICAgICAgICAgIC"})");
  EXPECT_EQ(marlowgate::decodeJSON<KeyCopy>(*json), bare);

  KeyCopy full{base::Bytes(48, 1), base::Bytes(12, 2), KDFParameters::standard(), base::Bytes(16, 3)};
  EXPECT_EQ(marlowgate::decodeJSON<KeyCopy>(*marlowgate::encodeJSON(full, marlowgate::JSONStyle::compact)), full);
  // Absent `kdf` and `salt` decode, but a missing `ciphertext` does not, and a nonce that is not
  // base64 refuses the whole copy.
  EXPECT_FALSE(marlowgate::decodeJSON<KeyCopy>(R"({"nonce":"AgICAgICAgICAgIC"})"));
  EXPECT_FALSE(marlowgate::decodeJSON<KeyCopy>(R"({"ciphertext":"AQ==","nonce":"not base64!"})"));

  SealedBytes sealed{base::Bytes(36, 1), base::Bytes(12, 2)};
  EXPECT_EQ(marlowgate::decodeJSON<SealedBytes>(*marlowgate::encodeJSON(sealed, marlowgate::JSONStyle::compact)),
            sealed);
  EXPECT_FALSE(marlowgate::decodeJSON<SealedBytes>(R"({"ciphertext":"AQ=="})"));
}

TEST(KeyCopyKind, RawTextsAreTheCodedForm) {
  EXPECT_EQ(base::fromText<KeyCopyKind>("recovery_key"), KeyCopyKind::recoveryKey);
  // The enumerator's C++ name is not a coded text; an unknown text gives nullopt, not a default
  // kind.
  EXPECT_EQ(base::fromText<KeyCopyKind>("recoveryKey"), std::nullopt);
  EXPECT_EQ(base::fromText<KeyCopyKind>("password"), KeyCopyKind::password);
  EXPECT_EQ(base::toText(KeyCopyKind::recovery), "recovery");
}

}  // namespace
