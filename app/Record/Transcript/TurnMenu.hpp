#pragma once

#include <QMenu>
#include <memory>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app::TurnMenu {

// The menu of a right click on a turn: play from it, copy it, copy the whole transcript, move it
// to another speaker and set its voice aside (or back). On one of several selected turns the same
// kinds of act for the whole selection. A move item is disabled while it has nobody to move to.
// Copies of the whole transcript or of the selected turns go to the clipboard as plain text and
// Markdown; Copy Transcript is disabled while the open record has no transcript to copy.
std::unique_ptr<QMenu> make(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, std::int64_t index,
                            const DisplayLine::Turn& turn, const DisplayLine::Segment& segment);

}  // namespace tallowmere::app::TurnMenu
