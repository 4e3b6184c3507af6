#pragma once

#include <QWidget>
#include <memory>

#include "core/Appearance/Colour.hpp"

class QLabel;
class QToolButton;

namespace tallowmere {
class LibraryModel;
namespace L10n {
class Strings;
}
}  // namespace tallowmere

namespace tallowmere::app {

// The row of playback controls under the record's heading: play or pause, the playback position
// and the record's length, and room for the speaker strip. It reads the model and its player on
// every refresh and changes only the texts that differ; the clock keeps the width of its widest
// form so nothing beside it moves while it runs. Presses go to the model.
class PlayerBar final : public QWidget {
  Q_OBJECT

 public:
  PlayerBar(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
            QWidget* parent = nullptr);

  void refresh();
  void setAppearance(Appearance appearance);
  QToolButton& playButton() const { return *play_; }
  QLabel& position() const { return *position_; }
  QLabel& length() const { return *length_; }
  // Where the speaker strip goes in the row.
  void setStrip(QWidget* strip);

 private:
  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  QToolButton* play_;
  QLabel* position_;
  QLabel* length_;
  QWidget* stripSlot_;
  bool showsPause_ = false;
};

}  // namespace tallowmere::app
