#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/App/QuitCoordinator.hpp"

class QWidget;

namespace tallowmere::app {

// The shell's questions to the person, as modal message boxes in plain text. Where an answer
// would throw away a recording, the safe answer is the default: Return and Escape both keep.
namespace Questions {

using Words = std::function<std::string(std::string_view key)>;

// Quitting while a recording runs: finish it and quit (the default), or keep recording (Escape).
QuitCoordinator::Answer askToQuit(const Words& words);

// Throwing the running recording away; `length` is the recording's length in words. True only
// when the person chose the destructive button with the pointer or its own shortcut.
bool askToDiscard(const Words& words, const std::string& detail);

// Records whose deletion reached this computer and was held back: `title` and `body` say which.
// True only for Move to Trash; Return and Escape keep them, as the Keep button does.
bool askHeldDeletion(const Words& words, const std::string& title, const std::string& body);

}  // namespace Questions
}  // namespace tallowmere::app
