#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

class QCheckBox;
class QLabel;

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

class CodeBoxes;

// Creates an account in three steps: the address and a new password, the e-mailed code, and the
// new recovery key, which the person copies or saves and confirms they kept. Opened at the key step
// it settles any recovery key waiting to be confirmed; with none waiting it closes itself, since a
// key step without a key has nothing to show and no way out.
class AccountCreateSheet : public AccountSheet {
 public:
  enum class Step { details, code, key };

  AccountCreateSheet(AccountSheetContext context, Step step, QWidget* parent = nullptr);

  Step step() const { return step_; }

 private:
  void show(Step step);
  void buildDetails();
  void buildCode();
  void buildKey();
  void start();
  void resend();
  void complete();
  void refresh() override;

  Step step_;
  std::string code_;
  bool resending_ = false;
  bool kept_ = false;
  bool closing_ = false;
  // The typed passwords live on between the first two steps.
  QString password_, again_;
  AccountField* emailField_ = nullptr;
  AccountField* passwordField_ = nullptr;
  AccountField* againField_ = nullptr;
  QPushButton* signInInstead_ = nullptr;
  CodeBoxes* boxes_ = nullptr;
  QLabel* spamNote_ = nullptr;
  QPushButton* resendButton_ = nullptr;
  AccountRefusal* refusal_ = nullptr;
  BusyLine* busy_ = nullptr;
  PrimaryButton* primary_ = nullptr;
  QCheckBox* keptBox_ = nullptr;
};

}  // namespace tallowmere::app::settings
