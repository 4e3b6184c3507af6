/*
 * Leads a sign-in that another device approves, showing one block at a time: the e-mailed code,
 * the wait, the device code, or an ending with other ways in. The approval's step lives in the
 * account model and the sheet keeps just the typed codes and what it last saw. Buttons call the
 * model, and refresh() reads the step back, rebuilds the frame when the block differs and
 * otherwise updates the widgets in place. An approved step closes the sheet.
 */
#include "app/Settings/Account/AccountApprovalSheet.hpp"

#include <QLabel>
#include <QPushButton>

#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {
namespace {

using Block = ApprovalSheetView::Block;
using Case = AccountOutcome::Case;
using Route = AccountSheets::Route;

// Has no default case, so a compiler can warn when an ending is added without a hint. The return
// after the switch covers a value outside the list.
L10n::Key approvalSheetEndedHint(ApprovalEnding ending) {
  switch (ending) {
    case ApprovalEnding::wrongCodes:
      return L10n::accountApprovalEndedWrong;
    case ApprovalEnding::expired:
      return L10n::accountApprovalEndedExpired;
    case ApprovalEnding::refused:
      return L10n::accountApprovalEndedRefused;
    case ApprovalEnding::keyMismatch:
      return L10n::accountApprovalEndedMismatch;
  }
  return L10n::accountApprovalEndedExpired;
}

}  // namespace

AccountApprovalSheet::AccountApprovalSheet(AccountSheetContext context, QWidget* parent)
    : AccountSheet(context, parent) {
  setObjectName("account.sheet.approvalStep");
  // Noted before the first refresh, so the step found on opening does not count as a change and
  // refresh() goes straight on to build its block.
  seenStep_ = account().approval().approvalStep();
  refresh();
}

void AccountApprovalSheet::build(const ApprovalSheetView& view) {
  // Each block sets just the widgets it has. Clearing all of them first keeps pointers from the
  // block before out of reach and lets request() and approve() test for a missing button.
  boxes_ = nullptr;
  refusal_ = nullptr;
  note_ = nullptr;
  busy_ = nullptr;
  askAgain_ = nullptr;
  primary_ = nullptr;
  // refresh() compares these two with the next view to decide whether it must build again.
  built_ = view.block;
  hasBlock_ = true;
  switch (view.block) {
    case Block::email:
      buildEmail();
      break;
    case Block::waiting:
      buildWaiting();
      break;
    case Block::code:
      buildCode();
      break;
    case Block::ended:
      buildEnded(view.ending);
      break;
    // Nothing to build: refresh() returns before calling here when the step is approved.
    case Block::approved:
      break;
  }
}

void AccountApprovalSheet::buildEmail() {
  auto& frame = this->frame(words(L10n::accountSignInApprove), QString{});
  boxes_ = emailCodeBoxes(emailCode_);
  frame.add(boxes_);
  refusal_ = refusalLine();
  frame.add(refusal_);
  note_ = detailLine(serviceWords().codeNote());
  frame.add(note_);
  busy_ = busyLine();
  primary_ = primaryButton(L10n::accountContinue, [this] { request(); });
  frame.add(new AccountButtonRow({busy_}, {cancelApprovalButton(), primary_}));
}

void AccountApprovalSheet::buildWaiting() {
  auto& frame = this->frame(words(L10n::accountSignInApprove), words(L10n::accountApprovalOpen));
  frame.add(detailLine(L10n::accountApprovalOpenDetail));
  busy_ = busyLine();
  // Set once here, because refresh() has nothing to update in this block.
  busy_->setWords(L10n::accountBusyApprovalWaiting);
  frame.add(new AccountButtonRow({busy_}, {cancelApprovalButton()}));
}

void AccountApprovalSheet::buildCode() {
  auto& frame = this->frame(words(L10n::accountSignInApprove), words(L10n::accountApprovalCode));
  // The boxes start from the kept code, so a rebuild after deviceCode_ was cleared shows them
  // empty. Each edit is stored first and then refreshed, since refresh() reads deviceCode_ to
  // decide whether Approve is enabled.
  boxes_ = new CodeBoxes(look(), deviceCode_, [this](const std::string& code) {
    deviceCode_ = code;
    refresh();
  });
  frame.add(boxes_);
  refusal_ = refusalLine();
  frame.add(refusal_);
  frame.add(detailLine(L10n::accountApprovalCodeDetail));
  busy_ = busyLine();
  primary_ = primaryButton(L10n::accountApprovalApprove, [this] { approve(); });
  frame.add(new AccountButtonRow({busy_}, {cancelApprovalButton(), primary_}));
}

void AccountApprovalSheet::buildEnded(ApprovalEnding ending) {
  auto& frame = this->frame(words(L10n::accountSignInApprove), words(approvalSheetEndedHint(ending)));
  frame.add(detailLine(L10n::accountApprovalEndedDetail));
  auto* recoveryKey = new QPushButton(words(L10n::accountApprovalUseRecoveryKey));
  recoveryKey->setObjectName("account.sheet.approvalUseRecoveryKey");
  // Qt lets Return press an auto-default button in a dialog; this link must not take that from the
  // primary button.
  recoveryKey->setAutoDefault(false);
  recoveryKey->setFont(Typography::subheadline());
  linkStyled(recoveryKey, look());
  connect(recoveryKey, &QPushButton::clicked, this, [this] { leaveFor(Route::of(Route::Case::recoverWithKey)); });
  frame.add(recoveryKey, Qt::AlignLeft);
  askAgain_ =
      accountSecondaryButton(words(L10n::accountApprovalAskAgain), appearance(), "account.sheet.approvalAskAgain");
  connect(askAgain_, &QPushButton::clicked, this, [this] { askAgain(); });
  // Busy only while a new code is asked for, which shows the e-mail step: the line stays hidden here.
  busy_ = nullptr;
  primary_ = primaryButton(
      L10n::accountApprovalUsePassword, [this] { leaveFor(Route::of(Route::Case::signIn)); },
      "account.sheet.approvalUsePassword");
  frame.add(new AccountButtonRow({askAgain_}, {cancelApprovalButton(), primary_}));
}

// Every step's Cancel ends the approval under way, so the service stops waiting for it.
QPushButton* AccountApprovalSheet::cancelApprovalButton() {
  return cancelButton([this] { account().approval().cancelApproval(); });
}

void AccountApprovalSheet::request() {
  // The button's enabled state, worked out in refresh(), is the one rule for whether a code may be
  // sent, so it is checked here and not repeated.
  if (!primary_ || !primary_->isEnabled()) return;
  // A copy, so the request carries the code as it was at the press even if the boxes change later.
  const auto code = emailCode_;
  run([this, code](auto done) { account().approval().requestApproval(code, std::move(done)); },
      [this](AccountOutcome outcome) {
        // Done: the model has moved to waiting, and that block replaces this one.
        if (outcome.what != Case::done) setOutcome(outcome);
      });
}

void AccountApprovalSheet::approve() {
  if (!primary_ || !primary_->isEnabled()) return;
  // The model turns the step to checking at once, which holds Approve until its answer.
  account().approval().typeApprovalCode(deviceCode_);
}

// Starts over from the ended block. The model's step, both typed codes and the count of wrong
// tries belong to the old approval and are dropped before the new one is asked for.
void AccountApprovalSheet::askAgain() {
  if (busy()) return;
  account().approval().clearApprovalStep();
  emailCode_.clear();
  deviceCode_.clear();
  wrong_.reset();
  // Taken again after the clearing, so the next refresh does not treat the sheet's own clearing as
  // news from the model.
  seenStep_ = account().approval().approvalStep();
  setOutcome(std::nullopt);
  const auto email = codeAddress();
  run([this, email](auto done) { account().approval().startApproval(email, std::move(done)); },
      [this](AccountOutcome outcome) {
        if (outcome.what != Case::done) setOutcome(outcome);
      });
}

// Clears the step before the other sheet opens. A step left behind would be the first thing the
// next approval sheet reads in its constructor.
void AccountApprovalSheet::leaveFor(Route route) {
  account().approval().clearApprovalStep();
  sheets().show(route);
}

// Brings the sheet in line with the model and can be called at any time. It handles a changed step
// first, then rebuilds if the block differs, then sets the state of the current block's widgets.
void AccountApprovalSheet::refresh() {
  if (leaving_) return;
  const auto& step = account().approval().approvalStep();
  if (step != seenStep_) {
    seenStep_ = step;
    if (step && step->kind == ApprovalStep::Kind::approved) {
      // Set before the step is cleared, so a refresh that arrives during the clearing or the
      // closing returns at once and does not build the e-mail or another block on a sheet that is
      // going away.
      leaving_ = true;
      account().approval().clearApprovalStep();
      closeSheet();
      return;
    }
    // A higher wrong count empties the boxes: the code block is made again around an empty code.
    if (wrong_.take(step)) {
      deviceCode_.clear();
      // The block is still the code block, so comparing it with built_ would find no difference;
      // this forces the rebuild.
      hasBlock_ = false;
    }
  }
  const auto view = ApprovalSheetView::of(step, wrong_.shown());
  // No block exists for an approved step, so the widgets used below would not belong to it.
  if (view.block == Block::approved) return;
  if (!hasBlock_ || view.block != built_) build(view);
  switch (view.block) {
    case Block::email: {
      hintCodeAddress(serviceWords().codeSentence());
      boxes_->setRefused(outcomeIs(Case::codeWrong));
      const auto words = sentence();
      refusal_->setSentence(words);
      // The note and the refusal take turns: the note shows just while there is no sentence to
      // show.
      note_->setVisible(!words);
      // Continue needs a code of full length and no request under way. After a refusal it stays
      // off while the outcome is still codeWrong, so the refused code is not simply sent again.
      primary_->setEnabled(!busy() && emailCode_.size() == CodeEntry::length && !outcomeIs(Case::codeWrong));
      showBusy(busy_, L10n::accountBusyCode);
      break;
    }
    case Block::waiting:
      break;
    case Block::code: {
      // Depends on how many characters are typed as well as on the step, so it is asked again on
      // each edit.
      const bool wrong = view.codeShownWrong(deviceCode_.size());
      boxes_->setRefused(wrong);
      refusal_->setSentence(
          wrong ? std::optional(qText(look().strings.fill(L10n::accountApprovalWrongFormat,
                                                          {L10n::Argument::count("count", view.triesLeft())})))
                : std::nullopt);
      // Here the model's checking step holds the button, not busy(), because approve() hands the
      // code over without run().
      primary_->setEnabled(!view.checking && DeviceApproval::isWellFormed(deviceCode_));
      busy_->setVisible(view.checking);
      busy_->setWords(view.checking ? std::optional(L10n::accountBusyApprovalChecking) : std::nullopt);
      break;
    }
    case Block::ended:
      // askAgain() also returns early while busy; disabling the button shows that to the user.
      askAgain_->setEnabled(!busy());
      break;
    case Block::approved:
      break;
  }
}

}  // namespace tallowmere::app::settings
