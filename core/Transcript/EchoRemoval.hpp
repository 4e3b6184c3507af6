#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// Finds microphone segments that only repeat the computer's own audio: the microphone picked up
// what the loudspeakers played. Such a segment says the same words as a system-audio segment
// spoken at about the same time.
namespace EchoRemoval {

// A system segment starting at most this far from a microphone segment's start is compared with it
// even when the two do not overlap.
inline constexpr double window = 2.0;
// The least word similarity (Sørensen–Dice over word multisets) of an echo.
inline constexpr double similarity = 0.6;
// Below this many words (in the longer list) only equal lists count as a repeat.
inline constexpr std::size_t fewestWords = 3;

// Sets every segment's echo flag afresh: true for a microphone segment of a done part that repeats
// a near system segment, absent for every other segment.
void mark(TranscriptionResult& result);

// Lower-cased words of a text: every scalar that is not a letter, mark or number splits words.
std::vector<std::string> words(std::string_view text);

// True when the microphone words repeat the system words.
bool repeats(const std::vector<std::string>& microphone, const std::vector<std::string>& system);

}  // namespace EchoRemoval

}  // namespace tallowmere
