/*
 * Turns an approval step into what the sheet shows, and tells a new wrong code from a repeated
 * count.
 */
#include "core/AccountModel/ApprovalSheetView.hpp"

#include "core/Account/DeviceApproval.hpp"

namespace tallowmere {

ApprovalSheetView ApprovalSheetView::of(const std::optional<ApprovalStep>& step, std::int64_t wrongShown) {
  using Kind = ApprovalStep::Kind;
  if (!step) return {};
  switch (step->kind) {
    case Kind::waiting:
      // Outside the ended block the ending is only a filler.
      return {Block::waiting, 0, false, ApprovalEnding::expired};
    case Kind::code:
      return {Block::code, step->wrongCodes, false, ApprovalEnding::expired};
    case Kind::checking:
      // With one wrong code shown, a checking step carries 0, yet `triesLeft` still counts from 1.
      return {Block::code, wrongShown, true, ApprovalEnding::expired};
    case Kind::ended:
      return {Block::ended, 0, false, step->ending};
    case Kind::approved:
      return {Block::approved, 0, false, ApprovalEnding::expired};
  }
  return {};
}

bool ApprovalSheetView::codeShownWrong(std::size_t typedLength) const {
  return block == Block::code && !checking && wrongCodes > 0 && typedLength < DeviceApproval::codeLength;
}

bool ApprovalWrongCodes::take(const std::optional<ApprovalStep>& step) {
  // Counts of 1, 1, 2 give true, false, true.
  if (!step || step->kind != ApprovalStep::Kind::code || step->wrongCodes <= shown_) return false;
  shown_ = step->wrongCodes;
  return true;
}

}  // namespace tallowmere
