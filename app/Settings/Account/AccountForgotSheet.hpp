#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

namespace tallowmere::app::settings {

class ChoiceCard;

// The forgotten password: go on with the recovery key, or have a reset code e-mailed.
class AccountForgotSheet : public AccountSheet {
 public:
  explicit AccountForgotSheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  void goOn();
  void refresh() override;

  bool byEmail_ = false;
  ChoiceCard* keyCard_;
  ChoiceCard* emailCard_;
  AccountRefusal* refusal_;
  PrimaryButton* continue_;
};

}  // namespace tallowmere::app::settings
