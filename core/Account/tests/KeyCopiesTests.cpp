// Every key the account makes, opens or derives lives in memory only while something holds it:
// once its holders are gone, no copy of its bytes is left anywhere in the process, freed blocks
// included. Each case runs its operation, lets the results go and counts the copies still there.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/SecretBytes.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Account/SecretText.hpp"
#include "core/Account/tests/KeyCopiesInMemory.hpp"

namespace {

using namespace tallowmere;
using tallowmere::testsupport::KeyCopiesInMemory;

const base::UUID copiesAccount = *base::UUID::fromText("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
constexpr int repeats = 5;

// Bytes written straight into the key, so that no other buffer ever held them.
SymmetricKey patternedKey(std::uint32_t seed) {
  SymmetricKey key;
  for (auto& byte : key.bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return key;
}

RecoveryKey patternedRecoveryKey(std::uint32_t seed) {
  return *RecoveryKey::fromBytes(patternedKey(seed).view().first(RecoveryKey::byteCount));
}

// The second half of a key: an allocator writes its own links over the start of a freed block.
// The needle is one copy of its own.
base::SecretBytes needleOf(base::ByteView key) { return base::SecretBytes(key.subspan(key.size() / 2)); }

base::SecretBytes needleOfText(std::string_view text) {
  return needleOf({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

ObjectBinding copiesBinding() {
  return {copiesAccount,
          *base::UUID::fromText("11111111-2222-4333-8444-555555555555"),
          "details",
          *base::UUID::fromText("99999999-8888-4777-8666-555555555555"),
          "recording-details",
          3,
          "2025-03-04T10:11:12.345+01:00"};
}

const KDFParameters cheapest{"argon2id", 19, KDFParameters::limits.memoryKiB.floor,
                             KDFParameters::limits.iterations.floor, KDFParameters::limits.parallelism.floor};

// What a case leaves to be counted: each needle with the copies its case still holds on purpose.
struct Needle {
  std::string name;
  base::SecretBytes bytes;
  std::size_t held = 0;
};
struct Left {
  std::vector<Needle> needles;
  std::shared_ptr<const void> holders;  // what the case keeps alive while the memory is searched
};

struct KeyCopiesCase {
  std::string name;
  std::function<Left()> run;
};

template <class T>
std::shared_ptr<const void> holding(T value) {
  return std::make_shared<const T>(std::move(value));
}

Left madeKeys() {
  Left left;
  for (int i = 0; i < repeats; ++i) {
    auto key = SymmetricKey::make();
    left.needles.push_back({"key " + std::to_string(i), needleOf(key.view()), 0});
  }
  return left;
}

Left madeAccountKey() {
  auto key = AccountKey::make();
  Left left;
  left.needles.push_back({"account key", needleOf(key.bytes()), 0});
  return left;
}

Left unwrappedAccountKeys() {
  const AccountKey accountKey{patternedKey(11)};
  const auto unlockingKey = patternedKey(12);
  const auto copy =
      *accountKey.wrap(unlockingKey, copiesAccount, KeyCopyKind::password, std::nullopt, std::nullopt, {});
  for (int i = 0; i < repeats; ++i) {
    auto opened = AccountKey::unwrap(copy, unlockingKey, copiesAccount, KeyCopyKind::password);
    EXPECT_EQ(opened, accountKey);
  }
  Left left;
  left.needles.push_back({"account key", needleOf(accountKey.bytes()), 1});
  left.holders = holding(accountKey);
  return left;
}

Left openedRecoveryKeys() {
  const AccountKey accountKey{patternedKey(21)};
  const auto recoveryKey = patternedRecoveryKey(22);
  const auto sealed = *accountKey.sealRecoveryKey(recoveryKey, copiesAccount);
  for (int i = 0; i < repeats; ++i) {
    auto opened = accountKey.openRecoveryKey(sealed, copiesAccount);
    EXPECT_EQ(opened, recoveryKey);
  }
  Left left;
  left.needles.push_back({"recovery key", needleOf(recoveryKey.bytes()), 1});
  left.holders = holding(recoveryKey);
  return left;
}

Left writtenRecoveryKeys() {
  const auto recoveryKey = patternedRecoveryKey(61);
  for (int i = 0; i < repeats; ++i) {
    EXPECT_EQ(recoveryKey.characters().size(), 32u);
    EXPECT_EQ(recoveryKey.grouped().size(), 39u);
    EXPECT_EQ(recoveryKey.lines()[1].size(), 19u);
    EXPECT_EQ(recoveryKey.fileText("Keep it safe.").size(), 55u);
  }
  Left left;
  left.needles.push_back({"symbols", needleOfText(recoveryKey.characters().view()), 0});
  left.needles.push_back({"groups", needleOfText(recoveryKey.grouped().view()), 0});
  return left;
}

// Written a few symbols at a time into room for four, so that it grows from its inner buffer to
// 30 and then 60 characters: no buffer it left behind keeps the text. The needle is what the
// buffer of 30 held past the 8 bytes the allocator writes over a freed block.
Left grownText() {
  const auto symbols = patternedRecoveryKey(63).characters();
  {
    SecretText text(4);
    for (std::size_t at = 0; at < symbols.size(); at += 3) text.append(symbols.view().substr(at, 3));
    EXPECT_EQ(text, symbols.view());
  }
  const auto early = symbols.view().substr(8, 22);
  Left left;
  left.needles.push_back(
      {"symbols", base::SecretBytes({reinterpret_cast<const std::uint8_t*>(early.data()), early.size()}), 0});
  return left;
}

Left parsedRecoveryKeys() {
  const auto recoveryKey = patternedRecoveryKey(62);
  const std::string typed(recoveryKey.grouped().view());
  for (int i = 0; i < repeats; ++i) EXPECT_EQ(RecoveryKey::parse(typed), recoveryKey);
  Left left;
  left.needles.push_back({"recovery key", needleOf(recoveryKey.bytes()), 1});
  left.holders = holding(recoveryKey);
  return left;
}

Left derivedPasswordKeys() {
  Left left;
  const auto salt = patternedKey(31);
  {
    auto stretched = KeyDerivation::passwordBytes("correct horse battery", salt.view(), cheapest);
    left.needles.push_back({"stretched password", needleOf(*stretched), 0});
    base::wipe(*stretched);
  }
  auto keys = KeyDerivation::derive("correct horse battery", salt.view(), cheapest);
  left.needles.push_back({"sign-in secret", needleOf(keys->signInSecret.view()), 0});
  left.needles.push_back({"unlocking key", needleOf(keys->unlockingKey.view()), 0});
  return left;
}

Left splitRecoveryKeys() {
  const auto recoveryKey = patternedRecoveryKey(41);
  auto keys = KeyDerivation::recoverySplit(recoveryKey);
  Left left;
  left.needles.push_back({"recovery secret", needleOf(keys.recoverySecret.view()), 0});
  left.needles.push_back({"recovery unlocking key", needleOf(keys.recoveryUnlockingKey.view()), 0});
  return left;
}

Left openedObjectKeys() {
  const AccountKey accountKey{patternedKey(51)};
  const auto objectKey = patternedKey(52);
  const auto plaintext = base::bytesOf("{\"title\":\"Weekly\"}");
  const auto sealed =
      *ObjectCipher::seal(plaintext, copiesBinding(), accountKey, objectKey, AESGCM::Nonce{1}, AESGCM::Nonce{2});
  for (int i = 0; i < repeats; ++i) EXPECT_EQ(ObjectCipher::open(sealed, copiesBinding(), accountKey), plaintext);
  Left left;
  left.needles.push_back({"object key", needleOf(objectKey.view()), 1});
  left.holders = holding(objectKey);
  return left;
}

TEST(KeyCopies, NoCopyOutlivesItsHolders) {
  const KeyCopiesCase cases[] = {
      {"SymmetricKey::make", madeKeys},
      {"AccountKey::make", madeAccountKey},
      {"AccountKey::unwrap", unwrappedAccountKeys},
      {"AccountKey::openRecoveryKey", openedRecoveryKeys},
      {"RecoveryKey's text forms", writtenRecoveryKeys},
      {"RecoveryKey::parse", parsedRecoveryKeys},
      {"SecretText grown", grownText},
      {"KeyDerivation::derive", derivedPasswordKeys},
      {"KeyDerivation::recoverySplit", splitRecoveryKeys},
      {"ObjectCipher::open", openedObjectKeys},
  };
  KeyCopiesInMemory memory;
  if (!memory.usable()) GTEST_SKIP() << "this system does not let a program read its own memory";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto left = c.run();
    for (const auto& needle : left.needles)
      EXPECT_EQ(memory.count(needle.bytes.view()), needle.held + 1)
          << c.name << ": " << needle.name << " (the needle is one copy), found in " << memory.lastPlaces();
  }
}

}  // namespace
