#pragma once

#include <QPushButton>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The primary button of the account sheets, the approval windows and the problem-report windows:
// its words on the primary fill (the disabled fill and a quieter colour while disabled), rounded
// corners, a focus ring around it only when the keyboard brought the focus there, and a lighter
// face while pressed. It is the dialog's default button, so Return presses it.
class PrimaryButton : public QPushButton {
 public:
  static constexpr int ringWidth = 3;
  static constexpr int inset = 14;
  static constexpr int leastHeight = 24;

  PrimaryButton(const QString& text, Appearance appearance, QWidget* parent = nullptr);

  void setLook(Appearance appearance);
  // Whether the ring shows: focus that came by the keyboard (Tab, Backtab, a shortcut).
  bool showsFocusRing() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Appearance appearance_;
  bool keyboardFocus_ = false;
};

}  // namespace tallowmere::app
