/*
 * Settles what can be settled without the network first, then asks the transport and turns its
 * answer into an outcome. The address is either fixed at construction or, when a models document
 * holder was given, worked out anew for each check.
 */
#include "core/Transcription/OpenAIKeyCheck.hpp"
#include "base/AddressPath.hpp"

#include <algorithm>

#include "core/Transcription/OpenAIModelsInForce.hpp"
#include "core/Transcription/SecureAddress.hpp"

namespace tallowmere {

OpenAIKeyCheck::OpenAIKeyCheck(std::shared_ptr<KeyCheckTransport> transport, std::string_view baseURL)
    : transport_(std::move(transport)), address_(base::appendingPath(baseURL, "v1/models")) {}

OpenAIKeyCheck::OpenAIKeyCheck(std::shared_ptr<KeyCheckTransport> transport,
                               std::shared_ptr<const OpenAIModelsInForce> models)
    : transport_(std::move(transport)), models_(std::move(models)) {}

KeyCheckOutcome OpenAIKeyCheck::check(const std::string& key) {
  // Spaces, line breaks and bytes beyond ASCII fail this test, so a key pasted with a trailing
  // line feed is rejected without a request.
  const bool sendable = !key.empty() && std::ranges::all_of(key, [](char c) { return c > 0x20 && c < 0x7f; });
  if (!sendable) return KeyCheckOutcome::rejected;
  const auto address = models_ ? base::appendingPath(models_->models().baseURL, "v1/models") : address_;
  // The key goes only to an https address.
  if (!isSecureAddress(address)) return KeyCheckOutcome::couldNotCheck;
  return outcome(transport_->ask(address, key));
}

// A missing status is handled before it is read. 204 gives valid and 401 rejected, while 403, 429
// or 500 say nothing certain about the key and give couldNotCheck.
KeyCheckOutcome OpenAIKeyCheck::outcome(const KeyCheckTransport::Answer& answer) {
  if (!answer.status)
    return answer.certificateRefused ? KeyCheckOutcome::certificateRefused : KeyCheckOutcome::noAnswer;
  const int status = *answer.status;
  if (status >= 200 && status <= 299) return KeyCheckOutcome::valid;
  if (status == 401) return KeyCheckOutcome::rejected;
  return KeyCheckOutcome::couldNotCheck;
}

}  // namespace tallowmere
