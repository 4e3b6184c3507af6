#pragma once

#include <QWidget>
#include <functional>

#include "core/Appearance/Colour.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/RecordingBlocks.hpp"
#include "core/Library/RecordingPlaceLine.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// What the section's buttons ask for; the record facts hand them on to the library.
struct RecordingBlockActs {
  std::function<void()> toggle;  // opens or closes the section
  std::function<void(SyncObjectKind, RecordingPlaceLine::Act)> place;
  // Whether the program can carry that act out now; an act it cannot is not offered.
  std::function<bool(SyncObjectKind, RecordingPlaceLine::Act)> offers;
  std::function<void(RecordedVideo)> remove;
};

// The how-it-was-recorded section: a header that opens and closes it, with the summary while
// closed, and the blocks worked out by `RecordingBlocks` while open.
class RecordingBlocksView final : public QWidget {
  Q_OBJECT

 public:
  RecordingBlocksView(const L10n::Strings& strings, Appearance appearance, const RecordingBlocks::Section& section,
                      bool open, RecordingBlockActs acts, QWidget* parent = nullptr);

 private:
  QWidget* block(const RecordingBlocks::Block& block);
  QWidget* placeLines(const RecordingBlocks::Place& place);
  const L10n::Strings& strings_;
  Appearance appearance_;
  RecordingBlockActs acts_;
};

}  // namespace tallowmere::app
