#pragma once

#include <string>

namespace tallowmere {

// `certificateRefused` and `noAnswer` are the two ways of not reaching the service; `couldNotCheck`
// is an answer that says neither yes nor no.
enum class KeyCheckOutcome { valid, rejected, couldNotCheck, certificateRefused, noAnswer };

// Checks the person's own key with the outside speech-to-text service. Blocks; never fails
// otherwise than with couldNotCheck.
class OpenAIKeyChecking {
 public:
  virtual ~OpenAIKeyChecking() = default;
  virtual KeyCheckOutcome check(const std::string& key) = 0;
};

// The checker of an environment without a network stack: it cannot ask, so it says so.
class NoKeyCheck final : public OpenAIKeyChecking {
 public:
  KeyCheckOutcome check(const std::string&) override { return KeyCheckOutcome::couldNotCheck; }
};

}  // namespace tallowmere
