#pragma once

namespace tallowmere {

// What the person chose in the share sheet: this record only, or this record with the ask to
// share every meeting from now on.
enum class ShareChoice { justThis, everyMeeting };

}  // namespace tallowmere
