#pragma once

#include <optional>

#include "app/Settings/Account/AccountSheet.hpp"
#include "core/AccountModel/RecoveryKeyAnswers.hpp"
#include "core/App/AccountSheets.hpp"

namespace tallowmere::app {
class AccountField;
}

namespace tallowmere::app::settings {

// The page a recovery-key sheet shows while the service cannot be asked: why, and Try again. It
// lives in the sheet's frame; the sheet keeps the state.
struct AccountKeyUnreachablePage {
  AccountRefusal* refusal = nullptr;
  PrimaryButton* tryAgain = nullptr;

  void update(bool busy, bool refused) const;
};

// The password asked before the recovery key is shown, replaced, or a waiting key is settled.
// For a new key it goes on to make it and, when the service cannot be reached, offers to try again.
class AccountProvePasswordSheet : public AccountSheet {
 public:
  // `ownerCheck` says whether the computer's own check confirmed its owner first; when the
  // computer had no way of asking, the sheet says so and the password stands in for it.
  AccountProvePasswordSheet(AccountSheetContext context, AccountSheets::ProofPurpose purpose,
                            AccountSheets::OwnerCheck ownerCheck = AccountSheets::OwnerCheck::confirmed,
                            QWidget* parent = nullptr);

 private:
  void buildProof();
  void buildRetry();
  void prove();
  void replace();
  void refresh() override;

  AccountSheets::ProofPurpose purpose_;
  AccountSheets::OwnerCheck ownerCheck_;
  bool makeRefused_ = false;
  AccountField* password_ = nullptr;
  AccountRefusal* refusal_ = nullptr;
  PrimaryButton* continue_ = nullptr;
  AccountKeyUnreachablePage retry_;
};

// Shows the recovery key from the service's copy; closes itself when the service holds none.
class AccountShowKeySheet : public AccountSheet {
 public:
  explicit AccountShowKeySheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  void fetch();
  void build();
  void refresh() override;

  std::optional<ShownRecoveryKey> shown_;
  AccountKeyUnreachablePage retry_;
};

// Asks whether to make a new recovery key; the computer's owner confirms before the password proof.
class AccountMakeKeySheet : public AccountSheet {
 public:
  explicit AccountMakeKeySheet(AccountSheetContext context, QWidget* parent = nullptr);

 private:
  void refresh() override;

  PrimaryButton* make_;
};

// A waiting recovery key that needs the password: once the computer's owner confirms (or the
// computer has no way of asking), and only while no other account sheet is open (before and after
// asking), opens the proof.
void askForPendingKeyProof(AccountModel& account, AccountSheets& sheets);

}  // namespace tallowmere::app::settings
