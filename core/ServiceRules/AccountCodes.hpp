#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesGate.hpp"

namespace tallowmere {

// Sends a new challenge's code to the address under `purpose`, taking the gate's lock. `check` runs
// first under the lock, given the lower-cased address: an answer of its own (a refusal, or a
// challenge id that leads nowhere) is the call's answer and no code goes anywhere. The desk's
// host (`tellCodeSent`) is told of the code once the lock is released.
template <typename Host, typename Check>
ServiceResult<base::UUID> sendAccountCode(RulesGate& gate, Host& host, const std::string& email,
                                          const std::string& purpose, Check check) {
  AccountRules::SentCode sent;
  {
    std::lock_guard held(gate.lock());
    const std::string lowered = lowercasedEmail(email);
    if (std::optional<ServiceResult<base::UUID>> answer = check(lowered)) return std::move(*answer);
    auto code = gate.rules().sendCode(lowered, purpose);
    if (!code) return std::unexpected(code.error());
    sent = std::move(*code);
  }
  host.tellCodeSent({sent.email, sent.purpose, sent.code});
  return sent.challengeID;
}

// The same for an address that must have an account: an unknown one gets an answer of the same
// form (a random challenge id), and no code goes anywhere.
template <typename Host>
ServiceResult<base::UUID> sendCodeToAccount(RulesGate& gate, Host& host, const std::string& email,
                                            const std::string& purpose) {
  return sendAccountCode(gate, host, email, purpose,
                         [&](const std::string& lowered) -> std::optional<ServiceResult<base::UUID>> {
                           if (host.accountTables().accounts.contains(lowered)) return std::nullopt;
                           return base::UUID::random();
                         });
}

}  // namespace tallowmere
