#pragma once

class QDropEvent;

namespace tallowmere::app {

// How every drop target answers a drag that enters or moves, or a drop: taken as a copy (what is
// dropped stays where it was), or refused.
void answerCopyDrop(QDropEvent& event, bool taken);

}  // namespace tallowmere::app
