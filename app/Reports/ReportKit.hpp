#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <optional>

#include "app/Settings/SettingsKit.hpp"
#include "core/Appearance/Palette.hpp"

class QPushButton;
class QLabel;
class QBoxLayout;

namespace tallowmere::app::reports {

using settings::Look;
using settings::plainLabel;
using settings::qText;
using settings::secondaryLabel;
using settings::titleLabel;

// A rounded rectangle behind its children: a fill, and an optional edge (solid or dashed) drawn
// inside the shape. Children are laid out by the layout the owner gives it. The box is drawn once
// for its size, face and pixel ratio and copied at every redraw: filling a large antialiased
// rounded shape at each redraw cost a fifth of the pictures section's redraw.
class RoundedBox : public QFrame {
  // What tests change of it (app/Reports/tests/ReportViewParts.hpp).
  friend class RoundedBoxParts;

 public:
  struct Face {
    std::optional<PaletteColour> fill;
    std::optional<PaletteColour> edge;
    double edgeWidth = 0.5;
    bool dashed = false;
    double radius = 8;
  };
  RoundedBox(const Look& look, Face face, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawFace(qreal ratio);

  Appearance appearance_;
  Face face_;
  QPixmap drawn_;
};

// A standard push button in the look of the settings' bordered buttons.
void standardButton(QPushButton* button, const Look& look);
// A section heading: semibold body words in the label colour, read as a heading.
QLabel* heading(const Look& look, const QString& words, const char* objectName = nullptr);

}  // namespace tallowmere::app::reports
