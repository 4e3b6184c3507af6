#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "base/Bytes.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

class RecoveryKey;

// Why a password could not be stretched.
struct KeyDerivationFailure {
  enum class Kind {
    argon2,            // the library answered `code`
    unknownAlgorithm,  // not Argon2id version 19
    belowFloor,        // a cost or the salt below what any account may use
    aboveCeiling,      // a cost or the salt above what this computer agrees to spend
  };
  Kind kind = Kind::argon2;
  std::int32_t code = 0;  // libargon2's result, for `argon2` only

  bool operator==(const KeyDerivationFailure&) const = default;
};

// The keys made from the password: one goes to the service, one opens the password copy.
struct PasswordKeys {
  SymmetricKey signInSecret;
  SymmetricKey unlockingKey;
  bool operator==(const PasswordKeys&) const = default;
};

// The keys made from the recovery key, the same way round.
struct RecoveryKeys {
  SymmetricKey recoverySecret;
  SymmetricKey recoveryUnlockingKey;
  bool operator==(const RecoveryKeys&) const = default;
};

// Everything one Argon2id run takes, for the password entry below and for checking the library
// against published vectors with other parameters.
struct Argon2idInput {
  base::ByteView password{};
  base::ByteView salt{};
  base::ByteView secret{};
  base::ByteView associatedData{};
  std::uint32_t memoryKiB = 0;
  std::uint32_t iterations = 0;
  std::uint32_t lanes = 0;
  std::size_t outputCount = 32;
};

// Turns the account's two secrets into keys: the password through Argon2id and HKDF-SHA256, the
// recovery key through HKDF-SHA256 alone. Pure functions, safe on any thread; Argon2 runs in the
// calling thread only.
namespace KeyDerivation {

// Costs and salt length against `KDFParameters::limits`; floors are tested before ceilings.
[[nodiscard]] std::expected<void, KeyDerivationFailure> check(const KDFParameters& parameters, std::size_t saltBytes);

// The 32 bytes of Argon2id over the password in Unicode composed form (NFC), nothing else changed.
// The algorithm is checked before the limits; nothing is computed for refused parameters.
[[nodiscard]] std::expected<base::Bytes, KeyDerivationFailure> passwordBytes(std::string_view password,
                                                                             base::ByteView salt,
                                                                             const KDFParameters& parameters);

// The sign-in secret and the unlocking key of a password, from one Argon2id run.
[[nodiscard]] std::expected<PasswordKeys, KeyDerivationFailure> derive(std::string_view password, base::ByteView salt,
                                                                       const KDFParameters& parameters);

// The recovery secret and the recovery unlocking key. Never fails.
RecoveryKeys recoverySplit(const RecoveryKey& key);

// Argon2id version 0x13 in one thread, whatever the lanes. Only `argon2` failures.
[[nodiscard]] std::expected<base::Bytes, KeyDerivationFailure> argon2id(const Argon2idInput& input);

// HKDF with SHA-256 (extract and expand); an empty salt stands for 32 zero bytes.
base::Bytes hkdfSHA256(base::ByteView inputKey, base::ByteView salt, base::ByteView info, std::size_t count);
// The same, written straight into `out` (a key's own bytes) and as long as it is.
void hkdfSHA256Into(base::ByteView inputKey, base::ByteView salt, base::ByteView info, std::span<std::uint8_t> out);

}  // namespace KeyDerivation

}  // namespace tallowmere
