#pragma once

#include <string>

#include "core/Library/RecordingPlace.hpp"

namespace tallowmere::L10n {
class Strings;
}

// The line that tells where a record's recording files of one kind are, and the one act that fits
// it; the facts pane's recording blocks and the video pane say the same sentence.
namespace tallowmere::RecordingPlaceLine {

// The act offered under the line.
enum class Act {
  none,
  fetch,            // play button: fetches what is not here (then plays audio)
  play,             // play button: plays what is here
  removeDownloads,  // leads to the downloaded recordings, to make room
  tryAgain,         // fetches again
};

std::string words(const L10n::Strings& strings, const RecordingPlace& place);
Act act(const RecordingPlace& place);
// No room and an unreadable copy are troubles; every other place is said quietly.
bool isTrouble(const RecordingPlace& place);
// The share of a download done, 0 to 1; a total under one byte counts as one.
double downloaded(std::int64_t done, std::int64_t total);

}  // namespace tallowmere::RecordingPlaceLine
