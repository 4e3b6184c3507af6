#pragma once

namespace tallowmere {

// What a change to a record touched, as the record store's edit handler hears it (the Markdown
// copy follows titles, attendees and transcripts).
enum class RecordEdit { title, attendees, transcript, turnMoved, speakersReset, userNameEntry };

}  // namespace tallowmere
