#pragma once

#include <QWidget>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The dashed outline over an image drop target while a drag of images would land there, with a
// short sentence in its bottom corner saying where. It takes no clicks and no drops, so the
// target beneath keeps the drag; its owner places it and gives it the words.
class DropOutline final : public QWidget {
  Q_OBJECT

 public:
  DropOutline(Appearance appearance, QWidget* parent);
  void showOver(const QRect& area, const QString& sentence);
  const QString& sentence() const { return sentence_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QString sentence_;
};

}  // namespace tallowmere::app
