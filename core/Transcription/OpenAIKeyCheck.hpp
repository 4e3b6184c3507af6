#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Transcription/KeyCheckTransport.hpp"
#include "core/Transcription/OpenAIKeyChecking.hpp"

namespace tallowmere {

class OpenAIModelsInForce;

// Checks the person's own key by asking the speech-to-text service's models list with it: a
// success status means valid, 401 rejected, anything else (or no answer) could not check. It
// always asks the service directly, never through the maker's service.
class OpenAIKeyCheck final : public OpenAIKeyChecking {
 public:
  static constexpr const char* endpoint = "https://api.openai.com/v1/models";

  explicit OpenAIKeyCheck(std::shared_ptr<KeyCheckTransport> transport)
      : transport_(std::move(transport)), address_(endpoint) {}
  // Asks the models list of the service at `baseURL`, the models document's address, so that the
  // key is checked where it will be used.
  OpenAIKeyCheck(std::shared_ptr<KeyCheckTransport> transport, std::string_view baseURL);
  // Asks at the address of the models document in force when the check runs, so that a document
  // changed since launch is where the next check goes.
  OpenAIKeyCheck(std::shared_ptr<KeyCheckTransport> transport, std::shared_ptr<const OpenAIModelsInForce> models);

  // A key that is not visible ASCII is rejected unasked: it cannot go into a header, and the
  // service never issues one.
  KeyCheckOutcome check(const std::string& key) override;

  static KeyCheckOutcome outcome(const KeyCheckTransport::Answer& answer);

 private:
  std::shared_ptr<KeyCheckTransport> transport_;
  std::string address_;
  std::shared_ptr<const OpenAIModelsInForce> models_;  // when given, the address comes from it
};

}  // namespace tallowmere
