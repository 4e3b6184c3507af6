#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SRP6a.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

// What an approving computer sends once it has drawn the code: its SRP salt and B (384 bytes),
// and its X25519 public key for this offer (32 bytes).
struct ApprovalOffer {
  base::Bytes salt;
  base::Bytes srpB;
  base::Bytes publicKey;
  bool operator==(const ApprovalOffer&) const = default;
};

// What it sends when the new computer's proof was right: its SRP proof M2 (32 bytes), the account
// key sealed for the new computer (ciphertext and tag, 48 bytes) and the seal's nonce (12 bytes).
struct ApprovalGrant {
  base::Bytes srpM2;
  base::Bytes sealedAccountKey;
  base::Bytes nonce;
  bool operator==(const ApprovalGrant&) const = default;
};

enum class DeviceApprovalError {
  wrongCode,    // the proof did not match; another try is allowed
  keyMismatch,  // the grant could not be checked or opened
  ended,        // three wrong codes: no more tries
  malformed,    // an unusable value (code text, salt, B, public key) or no outstanding offer
};

// The fixed choices of the code exchange between a new computer and a signed-in one: SRP-6a over
// RFC 5054's 3072-bit group with SHA-256 (the code as password, the request id as identity), X25519
// beside it, HKDF-SHA256 and AES-256-GCM for the sealed account key.
namespace DeviceApproval {

inline constexpr int maximumWrongCodes = 3;
inline constexpr std::size_t codeLength = 6;

// A uniformly random number from 10 to 999,999 as six digits ("000010" the smallest).
std::string makeCode();
// Six characters, each an ASCII digit.
bool isWellFormed(std::string_view code);
// For display: the first three characters, two thin spaces, the last three.
std::string grouped(std::string_view code);
// For a screen reader: each character a word of its own.
std::string spoken(std::string_view code);
// "tallowmere/device-approval/v1|<account>|<request>", ids in lower case.
base::Bytes aad(const base::UUID& accountID, const base::UUID& requestID);

// The exchange's SRP: the 3072-bit group, SHA-256.
const SRP6a& srp();
// The request id as the SRP identity: lowercase hyphenated text.
std::string identity(const base::UUID& requestID);
// HKDF-SHA256 of SHA-256(PAD(S)) followed by the X25519 secret, salted with the request id's text,
// info "tallowmere/device-approval/v1": the key the account key is sealed under.
SymmetricKey sealingKey(const SRPSecret& srpSecret, const SymmetricKey& agreedSecret, const base::UUID& requestID);

}  // namespace DeviceApproval

}  // namespace tallowmere
