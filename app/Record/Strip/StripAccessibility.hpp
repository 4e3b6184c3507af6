#pragma once

namespace tallowmere::app {

// Lets screen readers read the speaker strip: the strip as a group named by its voices and the
// record's length, and its lanes area as the playhead's slider, whose value is the position in
// words and whose increment and decrement step five seconds. Installing it again changes nothing.
void installStripAccessibility();

}  // namespace tallowmere::app
