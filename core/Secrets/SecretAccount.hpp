#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The fixed names under which small secrets and this installation's identifiers are kept.
enum class SecretAccount {
  userID,
  installID,
  openAIKey,
  deviceID,
  accountSession,
  accountKeyMark,
  recoveryKeyPending,
  recoveryKeyReplacing,
  accountDevices,
};

// Items that must never rest in the clear: they are only ever kept in a real secret store.
constexpr bool isConfidential(SecretAccount account) {
  return account == SecretAccount::openAIKey || account == SecretAccount::accountSession ||
         account == SecretAccount::accountKeyMark || account == SecretAccount::recoveryKeyPending ||
         account == SecretAccount::recoveryKeyReplacing || account == SecretAccount::accountDevices;
}

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::SecretAccount> {
  using A = tallowmere::SecretAccount;
  static constexpr std::array<std::pair<A, std::string_view>, 9> cases{{
      {A::userID, "user-id"},
      {A::installID, "install-id"},
      {A::openAIKey, "openai-key"},
      {A::deviceID, "device-id"},
      {A::accountSession, "account-session"},
      {A::accountKeyMark, "account-key-mark"},
      {A::recoveryKeyPending, "recovery-key-pending"},
      {A::recoveryKeyReplacing, "recovery-key-replacing"},
      {A::accountDevices, "account-devices"},
  }};
};
