#pragma once

namespace tallowmere {

enum class LoginReason {
  showRecoveryKey,     // the recovery key is about to be shown
  makeNewRecoveryKey,  // a new recovery key is about to replace the current one
};

// What the owner check came to.
enum class LoginAnswer {
  confirmed,
  refused,      // refused, dismissed, or the check failed on the way
  noAuthority,  // nothing on this computer can confirm its owner (no polkit, or the program's policy is missing)
  noAgent,      // polkit runs, but the desktop has no authentication agent to ask the person
};

// Asks the person at the machine to prove they are its owner before the recovery key is shown
// or replaced.
class LoginCheck {
 public:
  virtual ~LoginCheck() = default;
  // Whether the confirmation can be asked now.
  virtual bool isAvailable() const = 0;
  // Blocks until the person answered. Never fails: a cancellation or any error is `refused`,
  // unless the computer has no way of asking at all, which it says.
  virtual LoginAnswer confirm(LoginReason reason) = 0;
};

// Answers at once with a fixed answer; always available.
class FixedLoginCheck final : public LoginCheck {
 public:
  explicit FixedLoginCheck(bool answer) : answer_(answer ? LoginAnswer::confirmed : LoginAnswer::refused) {}
  explicit FixedLoginCheck(LoginAnswer answer) : answer_(answer) {}
  bool isAvailable() const override { return true; }
  LoginAnswer confirm(LoginReason) override { return answer_; }

 private:
  LoginAnswer answer_;
};

}  // namespace tallowmere
