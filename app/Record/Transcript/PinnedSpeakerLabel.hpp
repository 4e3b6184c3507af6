#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/Appearance/Colour.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere::app {

// The speaker label of the run scrolled past, held at the top of the transcript while the run's
// later turns are still in view, so the reader knows who is speaking. It draws the model's pinned
// run, in the words' column, on the canvas colour so the rows pass under it.
class PinnedSpeakerLabel final : public QWidget {
  Q_OBJECT

 public:
  PinnedSpeakerLabel(Appearance appearance, QWidget* parent = nullptr);

  // The run to show (none hides the label), where the words' column begins, and whether another
  // run than this one is playing.
  void showRun(const std::optional<LibraryLines::PinnedRun>& run, double wordsLeft, bool dimmed);
  void setAppearance(Appearance appearance);
  std::function<std::string(const SpeakerLabel&)> speakerWords;
  QString name() const { return name_; }
  bool dimmed() const { return dimmed_; }
  // The label's own height: the name's line with a point of room above and below.
  static int labelHeight();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QString name_;
  double wordsLeft_ = 0;
  bool dimmed_ = false;
};

}  // namespace tallowmere::app
