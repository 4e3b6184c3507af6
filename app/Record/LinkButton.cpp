#include "app/Record/LinkButton.hpp"

#include "app/UI/QtColour.hpp"

namespace tallowmere::app {

LinkButton::LinkButton(const QString& words, const QFont& font, Appearance appearance, QWidget* parent)
    : QPushButton(words, parent) {
  QFont underlined = font;
  underlined.setUnderline(true);
  setFont(underlined);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAppearance(appearance);
}

void LinkButton::setAppearance(Appearance appearance) {
  // The words alone, with no frame or padding, so they sit on the line's baseline.
  setStyleSheet(QString("QPushButton { border: none; padding: 0; margin: 0; background: transparent; color: %1; }")
                    .arg(qColour(Palette::accent, appearance).name()));
}

}  // namespace tallowmere::app
