#pragma once

#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app::MarkedWords {

// Where, in the playing turn's words, the words not yet heard begin: the start of the word heard
// at `position`, in UTF-16 code units of the text (so it indexes the laid-out string directly).
// 0 for a text without words. Each segment's words share its time in equal parts; a segment
// count that passes the words of the text stops at its last word.
int split(const DisplayLine::Turn& turn, double position);

}  // namespace tallowmere::app::MarkedWords
