#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/Environment/LoginCheck.hpp"

namespace tallowmere::platform {

// Asks polkit, over the system bus, whether the person at the machine may perform the action
// "app.tallowmere.confirm-owner". Its policy (installed with the program, see
// app.tallowmere.confirm-owner.policy beside this file) asks for the person's own password
// (auth_self), so polkit's authentication agent shows the desktop's usual prompt with the
// reason text. Without polkit or without the policy the answer is `noAuthority`; where no
// authentication agent runs on the desktop to show the prompt, `noAgent`; on any other error, no.
class PolkitLoginCheck final : public LoginCheck {
 public:
  static constexpr const char* actionID = "app.tallowmere.confirm-owner";

  explicit PolkitLoginCheck(std::function<std::string(LoginReason)> reasons) : reasons_(std::move(reasons)) {}

  // Whether polkit's authority answers on the system bus, or the bus starts it when asked.
  bool isAvailable() const override;
  // Blocks until the person answered the prompt (or dismissed it).
  LoginAnswer confirm(LoginReason reason) override;

  // polkit's reply to CheckAuthorization: a D-Bus error (its name and message), or its result.
  struct Reply {
    std::optional<std::string> errorName;
    std::string errorMessage;
    bool authorized = false;
    bool challenge = false;  // authorized after a challenge, which nobody was there to show
  };
  static LoginAnswer answerOf(const Reply& reply);

 private:
  std::function<std::string(LoginReason)> reasons_;
};

}  // namespace tallowmere::platform
