#pragma once

#include "core/AccountModel/AccountModel.hpp"

namespace tallowmere {

// What tests read of the account model that the program never asks for; the model names this class
// its friend, so that its public face is what the program uses.
class AccountModelProbe {
 public:
  explicit AccountModelProbe(const AccountModel& model) : model_(model) {}
  // Whether the account's key is in the keychain now.
  bool keyPresent() const { return *model_.keyPresent_; }
  // The shared refresh on its own, as the signed-in calls make it when a token needs renewing.
  static ServiceResult<ServiceSession> refreshOnce(AccountModel& model, const std::string& refreshToken) {
    return model.refreshOnce(refreshToken);
  }

 private:
  const AccountModel& model_;
};

inline AccountModelProbe probeOf(const AccountModel& model) { return AccountModelProbe(model); }

}  // namespace tallowmere
