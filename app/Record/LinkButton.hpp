#pragma once

#include <QPushButton>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// A button that reads as a link in a line of text: no frame, the accent colour, underlined words.
class LinkButton final : public QPushButton {
  Q_OBJECT

 public:
  LinkButton(const QString& words, const QFont& font, Appearance appearance, QWidget* parent = nullptr);
  void setAppearance(Appearance appearance);
};

}  // namespace tallowmere::app
