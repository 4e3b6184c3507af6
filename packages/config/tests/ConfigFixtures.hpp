/*
 * Makes valid documents and carries them through JSON text and signing to the bytes of an
 * envelope. Ed25519 signatures are deterministic, so the same document and key give the same
 * signature in each run. The helpers dereference their results unchecked, so a key passed to them
 * must have 32 bytes.
 */
#pragma once

// Documents and signed envelopes for the configuration tests: a key pair of our own, a valid
// production document as a JSON object that each test bends, and signing of any bytes.

#include <string>

#include "base/Bytes.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/config/SignedEnvelope.hpp"
#include "packages/formats/JSONValue.hpp"

namespace configfixtures {

inline const base::Bytes signingKey(32, 0x11);
inline const base::Bytes otherSigningKey(32, 0x22);
// Must stay below signingKey: these variables are initialised in their order here, and deriving
// from a key not yet built would fail.
inline const base::Bytes publicKey = *marlowgate::ed25519::publicKeyOf(signingKey);

inline marlowgate::JSONObject goodDocument(std::string version = "2026-12-01.3",
                                           std::string environment = "production") {
  using marlowgate::JSONObject;
  using marlowgate::JSONValue;
  return JSONObject{
      {"formatVersion", 1},
      {"kind", "remote-config"},
      {"version", version},
      {"environment", environment},
      {"issuedAt", "2026-12-01T08:00:00Z"},
      {"minimumBuild", 0},
      {"requiredReason", ""},
      {"flags", JSONObject{{"newPanel", true}}},
      {"models", JSONObject{{"transcription", "model-a"}}},
      {"killSwitches", marlowgate::JSONArray{JSONObject{{"feature", "pdf_export"}, {"message", "Later."}}}},
      {"introductions", marlowgate::JSONArray{}},
  };
}

inline std::string text(const marlowgate::JSONObject& object) {
  return *marlowgate::JSONValue(object).print(marlowgate::JSONStyle::compact);
}

// The text need not be JSON. The loader tests sign "hello" to get a good signature over something
// that is no document.
inline base::Bytes envelopeBytes(const std::string& documentText, const base::Bytes& key = signingKey,
                                 std::string keyID = "key-1") {
  return marlowgate::SignedEnvelope::signing(base::bytesOf(documentText), key, std::move(keyID))->encode();
}

inline base::Bytes envelopeBytes(const marlowgate::JSONObject& document, const base::Bytes& key = signingKey) {
  return envelopeBytes(text(document), key);
}

}  // namespace configfixtures
