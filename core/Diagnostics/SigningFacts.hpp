#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// How the running program is signed, for the diagnostics file. Linux programs carry no such
// signature: the live environment keeps the empty facts.
class SigningFacts {
 public:
  virtual ~SigningFacts() = default;
  virtual std::optional<std::string> identifier() const = 0;
  virtual bool isSandboxed() const = 0;
  virtual std::vector<std::string> entitlements() const = 0;
};

class NoSigningFacts final : public SigningFacts {
 public:
  std::optional<std::string> identifier() const override { return std::nullopt; }
  bool isSandboxed() const override { return false; }
  std::vector<std::string> entitlements() const override { return {}; }
};

}  // namespace tallowmere
