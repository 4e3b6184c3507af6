/*
 * Holds the key derivation to fixed answers and to its limits. HKDF and Argon2id are first
 * compared with RFC test vectors; the password path is then compared with the output of the argon2
 * tool, and the keys built on both are compared with a recomputation from those parts or with
 * stored bytes. The limit tests go through check and the two password functions, which refuse bad
 * parameters with a kind and code 0, whereas a refusal by the Argon2 library carries its own code.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Hex.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace {

using namespace tallowmere;
using Kind = KeyDerivationFailure::Kind;

// Makes count consecutive byte values from first on. The run of 80 bytes from 0xb0 ends exactly at
// 0xff; beyond that the cast would wrap to 0.
base::Bytes kdfRun(std::uint8_t first, std::size_t count) {
  base::Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

TEST(KeyDerivation, HKDFGivesTheRFC5869Answers) {
  struct Case {
    const char* name;
    base::Bytes inputKey, salt, info;
    // HMAC-SHA256 gives 32 bytes a block, so 42 bytes take two blocks and 82 take three, the last
    // cut to 18.
    std::size_t count;
    const char* expected;
  } cases[] = {
      {"case 1", base::Bytes(22, 0x0b), kdfRun(0x00, 13), kdfRun(0xf0, 10), 42,
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {"case 2", kdfRun(0x00, 80), kdfRun(0x60, 80), kdfRun(0xb0, 80), 82,
       "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f"
       "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
      {"case 3, no salt and no info",
       base::Bytes(22, 0x0b),
       {},
       {},
       42,
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::hex::encode(KeyDerivation::hkdfSHA256(c.inputKey, c.salt, c.info, c.count)), c.expected);
  }
}

// RFC 9106 section 5.3: four lanes, a secret and associated data, computed here in one thread.
TEST(KeyDerivation, Argon2idGivesTheRFC9106Answer) {
  base::Bytes password(32, 0x01), salt(16, 0x02), secret(8, 0x03), associated(12, 0x04);
  // 32 KiB is the least Argon2 accepts for four lanes, 8 KiB each. It is far below the 19456 KiB
  // floor of check, so argon2id itself doesn't apply the limits for passwords.
  auto tag = KeyDerivation::argon2id({.password = password,
                                      .salt = salt,
                                      .secret = secret,
                                      .associatedData = associated,
                                      .memoryKiB = 32,
                                      .iterations = 3,
                                      .lanes = 4,
                                      .outputCount = 32});
  ASSERT_TRUE(tag);
  EXPECT_EQ(base::hex::encode(*tag), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(KeyDerivation, Argon2FailuresCarryTheLibrarysCode) {
  base::Bytes password(8, 0x01), salt(16, 0x02);
  // Fewer than 8 KiB per lane is refused by the library itself (ARGON2_MEMORY_TOO_LITTLE, -14).
  auto refused =
      KeyDerivation::argon2id({.password = password, .salt = salt, .memoryKiB = 4, .iterations = 1, .lanes = 1});
  ASSERT_FALSE(refused);
  // The parentheses keep the macro from taking the comma inside the braces as the start of another
  // argument.
  EXPECT_EQ(refused.error(), (KeyDerivationFailure{Kind::argon2, -14}));
}

// Made once with the argon2 command-line tool:
//   printf '%s' 'Grüße aus Köln 1234' | argon2 'tallowmere-salt!' -id -t 2 -k 19456 -p 1 -l 32 -r
// and the same with -p 4 (the tool runs four threads; the answer depends on the lanes only).
TEST(KeyDerivation, PasswordBytesMatchTheArgon2ToolAtStandardCosts) {
  auto salt = base::bytesOf("tallowmere-salt!");
  auto four = KDFParameters::standard();
  // The lane count is an input to the hash, so this gives a different answer from one lane with
  // all other costs equal.
  four.parallelism = 4;
  // The second row spells ü and ö as a letter plus U+0308. It expects the same hash as the first,
  // so the password is composed before it is hashed and both ways of typing it give one key.
  struct Case {
    const char* name;
    std::string password;
    KDFParameters parameters;
    const char* expected;
  } cases[] = {
      {"one lane", "Gr\u00fc\u00dfe aus K\u00f6ln 1234", KDFParameters::standard(),
       "d8fe85efd84a35d3df22e309d0191664f3b7bce263e6b495d98d885b8f1d3c90"},
      {"decomposed accents read as composed", "Gru\u0308\u00dfe aus Ko\u0308ln 1234", KDFParameters::standard(),
       "d8fe85efd84a35d3df22e309d0191664f3b7bce263e6b495d98d885b8f1d3c90"},
      {"four lanes in one thread", "Gr\u00fc\u00dfe aus K\u00f6ln 1234", four,
       "d27a29c661f6b71f8fa8078e3a753e01641cbd1cf464de22478064514799ea50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = KeyDerivation::passwordBytes(c.password, salt, c.parameters);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(base::hex::encode(*bytes), c.expected);
  }
  auto otherSalt = salt;
  otherSalt[15] ^= 1;
  EXPECT_NE(base::hex::encode(*KeyDerivation::passwordBytes(cases[0].password, otherSalt, cases[0].parameters)),
            cases[0].expected);
  // Nothing but composition: no trimming, no case change.
  EXPECT_NE(base::hex::encode(*KeyDerivation::passwordBytes(cases[0].password + " ", salt, cases[0].parameters)),
            cases[0].expected);
}

// Keeps algorithm and version at the accepted values, so that a row can only fail on a cost or on
// its salt.
KDFParameters kdfWith(std::int64_t memory, std::int64_t iterations, std::int64_t parallelism) {
  return {"argon2id", 19, memory, iterations, parallelism};
}

// The rows bracket each limit from both sides: memory 19456 to 131072 KiB, 2 to 6 passes, 1 to 4
// lanes, 16 to 64 bytes of salt. The last two break a floor and a ceiling at once: 200000 KiB is
// too much and a single pass too few, and belowFloor is reported. Floors go first even across
// different parameters.
TEST(KeyDerivation, CheckTestsFloorsBeforeCeilings) {
  struct Case {
    const char* name;
    KDFParameters parameters;
    std::size_t salt;
    std::optional<Kind> expected;
  } cases[] = {
      {"standard on the floor", KDFParameters::standard(), 16, std::nullopt},
      {"every ceiling", kdfWith(131072, 6, 4), 64, std::nullopt},
      {"15-byte salt", KDFParameters::standard(), 15, Kind::belowFloor},
      {"65-byte salt", KDFParameters::standard(), 65, Kind::aboveCeiling},
      {"memory below", kdfWith(19455, 2, 1), 16, Kind::belowFloor},
      {"memory above", kdfWith(131073, 2, 1), 16, Kind::aboveCeiling},
      {"one pass", kdfWith(19456, 1, 1), 16, Kind::belowFloor},
      {"seven passes", kdfWith(19456, 7, 1), 16, Kind::aboveCeiling},
      {"no lanes", kdfWith(19456, 2, 0), 16, Kind::belowFloor},
      {"five lanes", kdfWith(19456, 2, 5), 16, Kind::aboveCeiling},
      {"negative memory", kdfWith(-1, 2, 1), 16, Kind::belowFloor},
      {"one pass with memory above", kdfWith(200000, 1, 1), 16, Kind::belowFloor},
      {"lanes above with a short salt", kdfWith(19456, 2, 9), 8, Kind::belowFloor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = KeyDerivation::check(c.parameters, c.salt);
    if (c.expected) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().kind, *c.expected);
    } else {
      EXPECT_TRUE(checked);
    }
  }
}

// The algorithm is refused before any limit is looked at, and nothing is computed.
TEST(KeyDerivation, OnlyArgon2idVersion19IsComputed) {
  struct Case {
    const char* name;
    KDFParameters parameters;
    std::size_t salt;
    Kind expected;
  } cases[] = {
      {"capital letter", {"Argon2id", 19, 19456, 2, 1}, 16, Kind::unknownAlgorithm},
      {"argon2i", {"argon2i", 19, 19456, 2, 1}, 16, Kind::unknownAlgorithm},
      {"version 16", {"argon2id", 16, 19456, 2, 1}, 16, Kind::unknownAlgorithm},
      {"unknown and out of bounds", {"scrypt", 19, 1, 100, 0}, 1, Kind::unknownAlgorithm},
      {"known but below", kdfWith(1024, 2, 1), 16, Kind::belowFloor},
      {"known but above", kdfWith(1 << 20, 2, 1), 16, Kind::aboveCeiling},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = KeyDerivation::passwordBytes("password", base::Bytes(c.salt, 7), c.parameters);
    ASSERT_FALSE(bytes);
    // Code 0 tells these refusals from the library's own, such as the -14 above.
    EXPECT_EQ(bytes.error(), (KeyDerivationFailure{c.expected, 0}));
    auto keys = KeyDerivation::derive("password", base::Bytes(c.salt, 7), c.parameters);
    ASSERT_FALSE(keys);
    EXPECT_EQ(keys.error(), (KeyDerivationFailure{c.expected, 0}));
  }
}

TEST(KeyDerivation, PasswordKeysAreTwoLabelledExpansionsOfOneHash) {
  auto salt = base::Bytes(16, 9);
  auto keys = KeyDerivation::derive("", salt, KDFParameters::standard());  // an empty password hashes like any
  ASSERT_TRUE(keys);
  // derive doesn't return the stretched hash, so it is computed again here to rebuild both keys
  // from it.
  auto stretched = *KeyDerivation::passwordBytes("", salt, KDFParameters::standard());
  EXPECT_EQ(base::Bytes(keys->signInSecret.bytes.begin(), keys->signInSecret.bytes.end()),
            KeyDerivation::hkdfSHA256(stretched, {}, base::bytesOf("tallowmere/password/sign-in"), 32));
  EXPECT_EQ(base::Bytes(keys->unlockingKey.bytes.begin(), keys->unlockingKey.bytes.end()),
            KeyDerivation::hkdfSHA256(stretched, {}, base::bytesOf("tallowmere/password/unlock"), 32));
  // Only the label differs between the two expansions; with one label for both, the sign-in secret
  // would equal the unlocking key.
  EXPECT_NE(keys->signInSecret, keys->unlockingKey);
  EXPECT_EQ(KeyDerivation::derive("", salt, KDFParameters::standard()), keys);
}

// The keys of the key of 20 zero bytes, as every computer of an account must make them.
TEST(KeyDerivation, RecoverySplitOfTheZeroKey) {
  auto keys = KeyDerivation::recoverySplit(*RecoveryKey::fromBytes(base::Bytes(20, 0)));
  auto secret = base::hex::encode(keys.recoverySecret.bytes);
  auto unlock = base::hex::encode(keys.recoveryUnlockingKey.bytes);
  // Each key is 64 hex digits; digits 0 to 7 and 56 to 63 pin its first and last four bytes.
  EXPECT_EQ(secret.substr(0, 8), "abfe2e67");
  EXPECT_EQ(secret.substr(56), "ecf141b9");
  EXPECT_EQ(unlock.substr(0, 8), "c29aa466");
  EXPECT_EQ(unlock.substr(56), "36e1d4b9");
  auto other = KeyDerivation::recoverySplit(*RecoveryKey::fromBytes(base::Bytes(20, 1)));
  EXPECT_NE(other.recoverySecret, keys.recoverySecret);
}

TEST(KDFParameters, CodesAllFiveMembersAsRequired) {
  auto json = marlowgate::encodeJSON(KDFParameters::standard(), marlowgate::JSONStyle::compact);
  ASSERT_TRUE(json);
  // Members come out in alphabetical order, not in the order the struct is initialised in.
  EXPECT_EQ(*json, R"({"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19})");
  EXPECT_EQ(marlowgate::decodeJSON<KDFParameters>(*json), KDFParameters::standard());
  // A missing parallelism is an error, not a default of 1.
  EXPECT_FALSE(marlowgate::decodeJSON<KDFParameters>(
      R"({"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"version":19})"));
  // A fraction is refused, not rounded to 2 or 3 passes.
  EXPECT_FALSE(marlowgate::decodeJSON<KDFParameters>(
      R"({"algorithm":"argon2id","iterations":2.5,"memoryKiB":19456,"parallelism":1,"version":19})"));
}

}  // namespace
