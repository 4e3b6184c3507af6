#pragma once

#include <algorithm>
#include <cstdint>

#include "core/Account/DeviceApproval.hpp"

namespace tallowmere {

// How an approval of this computer by another one ended without success.
enum class ApprovalEnding {
  wrongCodes,   // the approving computer counted three wrong codes
  expired,      // lapsed, cancelled elsewhere, already used, or its status no longer reads
  refused,      // the person at the approving computer said it was not theirs
  keyMismatch,  // the grant was incomplete or did not open, or the key could not be kept
};

// The step of an approval that the approval sheet shows.
struct ApprovalStep {
  enum class Kind {
    code,      // an approving computer offered: type the code it shows (`wrongCodes` so far)
    ended,     // over without success (`ending`)
    waiting,   // asked; waiting for an approving computer
    checking,  // a typed code is being proved, or the approver's verdict is awaited
    approved,  // the key and session are taken over: signed in
  };
  Kind kind = Kind::waiting;
  std::int64_t wrongCodes = 0;
  ApprovalEnding ending = ApprovalEnding::expired;

  static ApprovalStep code(std::int64_t wrongCodes) { return {Kind::code, wrongCodes, ApprovalEnding::expired}; }
  static ApprovalStep ended(ApprovalEnding ending) { return {Kind::ended, 0, ending}; }
  static ApprovalStep waiting() { return {}; }
  static ApprovalStep checking() { return {Kind::checking, 0, ApprovalEnding::expired}; }
  static ApprovalStep approved() { return {Kind::approved, 0, ApprovalEnding::expired}; }

  // The tries left after that many wrong codes, never below none.
  static std::int64_t triesLeft(std::int64_t afterWrong) {
    return std::max<std::int64_t>(0, DeviceApproval::maximumWrongCodes - afterWrong);
  }
  bool operator==(const ApprovalStep&) const = default;
};

}  // namespace tallowmere
