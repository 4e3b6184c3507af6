#pragma once

#include <optional>
#include <vector>

#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere::app {

class TurnHits;

// Which run's speaker label stands pinned at the top of the transcript, read from the rows the
// transcript registered: the run whose head has scrolled above the top while its later turns are
// still in view. The next run's head coming within the pinned label's height of the top pushes
// the label up by the overlap. None while the transcript has no height or no rows, while rows
// without a run above them lead, or while the head itself lies fully in view.
std::optional<LibraryLines::PinnedRun> pinnedRun(const TurnHits& hits, const std::vector<DisplayLine>& lines);

}  // namespace tallowmere::app
