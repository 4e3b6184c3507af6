#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/AccountModel/ApprovalStep.hpp"

namespace tallowmere {

// What the approval sheet shows for the step of this computer's approval, decided without a widget.
struct ApprovalSheetView {
  enum class Block {
    email,     // no step yet: type the e-mailed code
    waiting,   // asked; no approving computer has offered yet
    code,      // type the code the approving computer shows
    ended,     // over without success: ask again, or another way in
    approved,  // nothing left to show: the sheet closes
  };
  Block block = Block::email;
  // The wrong codes to count against the person in the code block.
  std::int64_t wrongCodes = 0;
  // A typed code is being proved: no refusal, Approve held.
  bool checking = false;
  ApprovalEnding ending = ApprovalEnding::expired;

  // While checking the step carries no count, so the last count the sheet reacted to stands.
  static ApprovalSheetView of(const std::optional<ApprovalStep>& step, std::int64_t wrongShown);

  // The refusal shows after a wrong code until six characters are typed again, never while checking.
  bool codeShownWrong(std::size_t typedLength) const;
  std::int64_t triesLeft() const { return ApprovalStep::triesLeft(wrongCodes); }
  bool operator==(const ApprovalSheetView&) const = default;
};

// The highest count of wrong codes the sheet has reacted to. Only a higher count empties the typed
// code, so digits being typed survive a poll that repeats the same count.
class ApprovalWrongCodes {
 public:
  // Whether `step` is a code step with a count above the one shown; the count is taken then.
  bool take(const std::optional<ApprovalStep>& step);
  std::int64_t shown() const { return shown_; }
  void reset() { shown_ = 0; }

 private:
  std::int64_t shown_ = 0;
};

}  // namespace tallowmere
