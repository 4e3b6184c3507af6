#pragma once

#include <QWidget>

#include "app/UI/PaintedAccessibility.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

class TranscriptLinesView;

// The speaker labels and the images the transcript paints in its rows, as screen readers meet
// them. One button per label in sight, called a speaker, valued by its name and how far that is
// named, hinting at what a press does (name the voice, or keep its guess): pressing begins naming;
// a second action sets the voice aside as not taking part, or back. One graphic per image in sight,
// named as its row is heard, with the mouse's acts: pressing chooses it, then open, read names and
// remove, as its menu offers. It lies over the transcript, takes no clicks and draws nothing. Main
// thread only.
class SpeakerLabelsAccess final : public QWidget, public PaintedAccessibility {
 public:
  SpeakerLabelsAccess(TranscriptLinesView& transcript, const L10n::Strings& strings, QWidget* parent);

  std::vector<AccessiblePart> accessibleParts() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TranscriptLinesView& transcript_;
  const L10n::Strings& strings_;
};

}  // namespace tallowmere::app
