#pragma once

#include <QLineEdit>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The find field of the people and series screens: 260 by 26 points whatever is typed, a
// magnifying glass before the words, on the canvas with a hairline edge. Each keystroke is told
// at once (`textEdited`); nothing waits for Return.
class FindBox final : public QLineEdit {
  Q_OBJECT

 public:
  FindBox(const QString& prompt, const QString& identifier, Appearance appearance, QWidget* parent = nullptr);
  // Shows the model's find text without telling it back.
  void showText(const QString& text);
};

}  // namespace tallowmere::app
