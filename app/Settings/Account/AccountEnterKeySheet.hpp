#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

// Opens a locked account on this computer with the recovery key, and the current password when
// this computer keeps nothing from an earlier sign-in. The key goes to the model as typed.
class AccountEnterKeySheet : public AccountSheet {
 public:
  explicit AccountEnterKeySheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  void open();
  void refresh() override;

  AccountField* key_;
  AccountField* password_;
  AccountRefusal* refusal_;
  BusyLine* busy_;
  PrimaryButton* continue_;
};

}  // namespace tallowmere::app::settings
