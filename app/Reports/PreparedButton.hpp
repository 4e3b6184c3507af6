#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <map>
#include <tuple>

namespace tallowmere::app::reports {

// A push button drawn from a picture of itself in the state it is in: its style draws each state
// once (at its size, words and pixel ratio) and a redraw copies that picture. A style sheet's
// drawing of the button at every redraw was a third of the time of the pictures section's redraw.
class PreparedButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Another style, font or palette draws every state anew.
  void changeEvent(QEvent* event) override;

 private:
  // The style's state flags and features, the size in device pixels, the words and the icon.
  using FaceKey = std::tuple<unsigned, unsigned, int, int, qreal, QString, qint64>;
  std::map<FaceKey, QPixmap> faces_;
};

}  // namespace tallowmere::app::reports
