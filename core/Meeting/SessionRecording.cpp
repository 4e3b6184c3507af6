/*
 * Answers the meeting model by forwarding to the shared recording session, so no state is copied
 * here and edits go straight to the session.
 */
#include "core/Meeting/SessionRecording.hpp"

#include "core/Capture/RecordingSession.hpp"

namespace tallowmere {

RecordingDetails SessionRecording::currentDetails() { return session_->currentDetails(); }

void SessionRecording::edit(const std::function<void(RecordingDetails&)>& change) { session_->edit(change); }

double SessionRecording::elapsed() { return session_->elapsed(); }

base::files::Path SessionRecording::folder() const { return session_->folder(); }

// Ended means that the session's snapshot carries an ending.
bool SessionRecording::hasEnded() { return session_->snapshot().ending.has_value(); }

}  // namespace tallowmere
