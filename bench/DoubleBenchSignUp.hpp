#pragma once

// An account signed up on the service double with stand-in keys, for the benchmarks that measure
// what comes after: the double takes the keys as opaque bytes, so none of them is derived here.
#include <cstdlib>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace bench {

// The sharing key pair an account publishes at sign-up: stand-ins unless a benchmark shares.
struct DoubleBenchSharingKeys {
  base::Bytes publicKey = base::bytesOf("public key");
  tallowmere::SealedBytes privateKeyCopy{base::bytesOf("private key"), base::bytesOf("nonce")};
};

// Signs the address up under the account id from one computer of this program and answers the
// session's access token. A refusal aborts: without an account nothing can be measured.
inline std::string signUpOnTheDouble(tallowmere::ServiceRules& service, const std::string& email,
                                     const base::UUID& accountID, const DoubleBenchSharingKeys& keys = {}) {
  using namespace tallowmere;
  auto challenge = service.account().signUpStart(email);
  SignUpRequest request;
  request.challengeID = challenge.value_or(base::UUID{});
  request.code = service.account().latestCode(email).value_or("");
  request.accountID = accountID;
  request.passwordSalt = base::Bytes(16, 1);
  request.kdf = KDFParameters::standard();
  request.signInSecret = base::bytesOf("sign-in secret of " + email);
  request.passwordCopy =
      KeyCopy{base::bytesOf("copy"), base::bytesOf("nonce"), KDFParameters::standard(), base::bytesOf("salt")};
  request.recoveryCopy = request.passwordCopy;
  request.recoverySecret = base::bytesOf("recovery secret of " + email);
  request.publicKey = keys.publicKey;
  request.privateKeyCopy = keys.privateKeyCopy;
  request.device =
      ServiceDevice{base::UUID::random(), "linux", base::UUID::random(), base::UUID::random(), std::nullopt};
  auto session = service.account().signUpComplete(request);
  if (!session) std::abort();
  return session->accessToken;
}

}  // namespace bench
