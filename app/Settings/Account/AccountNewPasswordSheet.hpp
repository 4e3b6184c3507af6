#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

class CodeBoxes;

// A new password for a forgotten one, with the e-mailed code or with the recovery key; signs
// this computer in with it.
class AccountNewPasswordSheet : public AccountSheet {
 public:
  AccountNewPasswordSheet(AccountSheetContext context, bool byEmail, QWidget* parent = nullptr);

 private:
  void set();
  void refresh() override;

  bool byEmail_;
  std::string code_;
  CodeBoxes* boxes_ = nullptr;
  AccountRefusal* codeRefusal_ = nullptr;
  AccountField* key_ = nullptr;
  AccountField* password_;
  AccountField* again_;
  AccountRefusal* refusal_;
  PrimaryButton* continue_;
};

}  // namespace tallowmere::app::settings
