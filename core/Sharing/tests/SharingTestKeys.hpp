#pragma once

// Fixed keys and identifiers shared by the sharing tests. The two account keys are the initiator's
// and responder's keys of RFC 5903 section 8.1, so every construction built on them can be checked
// against answers computed once, independently, from the same inputs.

#include <string_view>

#include "base/Bytes.hpp"
#include "base/Hex.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/ShareKeyPair.hpp"

namespace tallowmere::sharingtest {

inline base::Bytes unhex(std::string_view text) { return *base::hex::decode(text); }
inline std::string hexOf(base::ByteView bytes) { return base::hex::encode(bytes); }

inline ShareKeyPair pairOf(std::string_view scalar) { return *ShareKeyPair::fromPrivateKey(unhex(scalar)); }
inline ShareKeyPair keysA() { return pairOf("c88f01f510d9ac3f70a292daa2316de544e9aab8afe84049c62a9c57862d1433"); }
inline ShareKeyPair keysB() { return pairOf("c6ef9c5d78ae012a011164acb397ce2088685d8f06bf9be0b283ab46476bee53"); }
inline ShareKeyPair keysE() { return pairOf("1111111111111111111111111111111111111111111111111111111111111111"); }
inline ShareKeyPair keysC() { return pairOf("2222222222222222222222222222222222222222222222222222222222222222"); }

// Written in capitals on purpose: every construction must lower them itself.
inline const base::UUID accountA = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
inline const base::UUID accountB = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
inline const base::UUID accountC = *base::UUID::fromText("9A1D0C55-3F7B-4E12-8C4D-2B6E7F801234");
inline const base::UUID shareID = *base::UUID::fromText("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
inline const base::UUID agreementID = *base::UUID::fromText("C0FFEE00-0000-4000-8000-000000000001");
inline const base::UUID senderRecord = *base::UUID::fromText("5F3A7C2E-1111-4222-8333-444455556666");

// Bytes 0 to 31: the share key of the constructions; bytes 100 to 111: their nonce.
inline base::Bytes countingBytes(int from, int count) {
  base::Bytes out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(from + i));
  return out;
}
inline AESGCM::Nonce fixedNonce() {
  AESGCM::Nonce nonce{};
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(100 + i);
  return nonce;
}

}  // namespace tallowmere::sharingtest
