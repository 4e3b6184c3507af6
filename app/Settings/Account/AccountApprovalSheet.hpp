#pragma once

#include <optional>
#include <string>

#include "app/Settings/Account/AccountSheet.hpp"
#include "core/AccountModel/ApprovalSheetView.hpp"
#include "core/AccountModel/ApprovalStep.hpp"
#include "core/App/AccountSheets.hpp"

class QLabel;

namespace tallowmere::app::settings {

class CodeBoxes;

// Lets another device of the account approve this computer: the person types the e-mailed code,
// waits for the other device to show a second code, types that, and is signed in with the key the
// other device sends, without the password. The account model holds the step of the exchange and
// polls the service; the sheet draws one block per step and keeps what is typed. Every opening
// starts clean.
class AccountApprovalSheet : public AccountSheet {
 public:
  explicit AccountApprovalSheet(AccountSheetContext context, QWidget* parent = nullptr);

  ApprovalSheetView::Block block() const { return built_; }

 private:
  void build(const ApprovalSheetView& view);
  void buildEmail();
  void buildWaiting();
  void buildCode();
  void buildEnded(ApprovalEnding ending);
  QPushButton* cancelApprovalButton();
  void request();
  void approve();
  void askAgain();
  void leaveFor(AccountSheets::Route route);
  void refresh() override;

  std::string emailCode_;
  std::string deviceCode_;
  ApprovalWrongCodes wrong_;
  std::optional<ApprovalStep> seenStep_;
  ApprovalSheetView::Block built_ = ApprovalSheetView::Block::email;
  bool hasBlock_ = false;
  bool leaving_ = false;

  CodeBoxes* boxes_ = nullptr;
  AccountRefusal* refusal_ = nullptr;
  QLabel* note_ = nullptr;
  BusyLine* busy_ = nullptr;
  QPushButton* askAgain_ = nullptr;
  PrimaryButton* primary_ = nullptr;
};

}  // namespace tallowmere::app::settings
