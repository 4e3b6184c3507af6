#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "core/Account/KDFParameters.hpp"

namespace tallowmere {

// The sealed copies of the account's secrets the service keeps.
enum class KeyCopyKind {
  password,     // the account key under the password's unlocking key
  recovery,     // the account key under the recovery key's unlocking key
  recoveryKey,  // the recovery key under the account key
};

// The account key sealed under an unlocking key: 48 bytes of ciphertext and tag, the nonce, and
// for a password copy the costs and the salt the unlocking key was stretched with.
struct KeyCopy {
  base::Bytes ciphertext;
  base::Bytes nonce;
  std::optional<KDFParameters> kdf;
  std::optional<base::Bytes> salt;

  bool operator==(const KeyCopy&) const = default;
};

// "ciphertext" and "nonce" required, "kdf" and "salt" left out when absent; bytes as base64.
void decode(marlowgate::ObjectReader& in, KeyCopy& copy);
void encode(marlowgate::ObjectWriter& out, const KeyCopy& copy);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::KeyCopyKind> {
  using K = tallowmere::KeyCopyKind;
  static constexpr std::array<std::pair<K, std::string_view>, 3> cases{{
      {K::password, "password"},
      {K::recovery, "recovery"},
      {K::recoveryKey, "recovery_key"},
  }};
};
