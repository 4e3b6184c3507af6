#pragma once

namespace tallowmere {

enum class LoginReason {
  showRecoveryKey,     // the recovery key is about to be shown
  makeNewRecoveryKey,  // a new recovery key is about to replace the current one
};

// Asks the person at the machine to prove they are its owner before the recovery key is shown
// or replaced.
class LoginCheck {
 public:
  virtual ~LoginCheck() = default;
  // Whether the confirmation can be asked now.
  virtual bool isAvailable() const = 0;
  // Blocks until the person answered; true only when they confirmed. Never fails: a refusal,
  // a cancellation or any error is false.
  virtual bool confirm(LoginReason reason) = 0;
};

// Answers at once with a fixed answer; always available.
class FixedLoginCheck final : public LoginCheck {
 public:
  explicit FixedLoginCheck(bool answer) : answer_(answer) {}
  bool isAvailable() const override { return true; }
  bool confirm(LoginReason) override { return answer_; }

 private:
  bool answer_;
};

}  // namespace tallowmere
