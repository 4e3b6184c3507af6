#pragma once

class QString;

namespace tallowmere::app {

// Whether a typed or pasted text holds a comma or a line break (U+000A to U+000D, U+0085,
// U+2028, U+2029): the characters at which the meeting cuts a text into names
// (`Attendees::parse`), so such a text goes in as names at once.
bool breaksNames(const QString& text);

}  // namespace tallowmere::app
