#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

// Signs this computer in with the account's address and password; leads on to the forgotten
// password and, where device approval exists, to asking another device instead.
class AccountSignInSheet : public AccountSheet {
 public:
  explicit AccountSignInSheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  void signIn();
  void approve();
  void refresh() override;

  AccountField* email_;
  AccountField* password_;
  AccountRefusal* refusal_;
  QPushButton* approve_ = nullptr;
  QPushButton* forgot_;
  BusyLine* busy_;
  PrimaryButton* continue_;
};

}  // namespace tallowmere::app::settings
