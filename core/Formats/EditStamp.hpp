#pragma once

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The stamp of an edit made on top of a document stamped `edited`: now, or just after `edited`
// when that stamp is ahead of this computer's clock (another computer's clock ran fast). The
// later stamp wins where two versions meet, so an edit made on top of a version must never be
// taken for one older than it, here or on the account's other computers.
inline marlowgate::Timestamp editStamp(const marlowgate::Timestamp& edited, const marlowgate::Timestamp& now) {
  if (now.millisecondsSince1970 > edited.millisecondsSince1970) return now;
  return marlowgate::Timestamp{edited.millisecondsSince1970 + 1, now.offsetSeconds};
}

}  // namespace tallowmere
