#pragma once

namespace tallowmere {

// Whether a record can be shared now, and if not, why.
enum class ShareAvailability {
  available,
  signedOut,  // no shares pass runs: there is no account to share from
  notFinal,   // no such live record, or its transcript is not complete yet
  selection,  // not exactly one record is open
};

}  // namespace tallowmere
