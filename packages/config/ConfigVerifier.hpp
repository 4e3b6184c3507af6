#pragma once

#include <expected>

#include "base/Bytes.hpp"
#include "packages/config/ConfigFailure.hpp"

namespace marlowgate {

struct SignedEnvelope;

// Checks a signed envelope against the application's public key. Nothing in the document is
// looked at before its signature has verified: the answer is the payload's bytes, untouched.
namespace ConfigVerifier {

[[nodiscard]] std::expected<base::Bytes, ConfigFailure> verify(const SignedEnvelope& envelope,
                                                               base::ByteView publicKey);

}  // namespace ConfigVerifier

}  // namespace marlowgate
