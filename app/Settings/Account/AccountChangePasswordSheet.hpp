#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

// Replaces the account password: the current one, the new one twice.
class AccountChangePasswordSheet : public AccountSheet {
 public:
  explicit AccountChangePasswordSheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  void change();
  void refresh() override;

  AccountField* current_;
  AccountField* password_;
  AccountField* again_;
  AccountRefusal* refusal_;
  BusyLine* busy_;
  PrimaryButton* continue_;
};

}  // namespace tallowmere::app::settings
