#pragma once

#include "app/Settings/Account/AccountSheet.hpp"

class QCheckBox;

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

// The last step before the account is deleted on the service: what goes, what stays, whether
// this computer's data goes too, and the password. Return keeps the account (Cancel is the
// default button); Delete has no key of its own.
class AccountDeleteSheet : public AccountSheet {
 public:
  explicit AccountDeleteSheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  QWidget* list(L10n::Key heading, std::initializer_list<L10n::Key> items);
  void deleteAccount();
  void refresh() override;

  QCheckBox* alsoLocal_;
  AccountField* password_;
  AccountRefusal* refusal_;
  BusyLine* busy_;
  QPushButton* delete_;
};

}  // namespace tallowmere::app::settings
