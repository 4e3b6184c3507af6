#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The strip of three tab words over the facts pane. It draws the words, the bar under the current
// one and the hairline, and never changes the current tab itself: a click or an arrow key asks
// `choose` for a position, and the pane's next `show` brings the new current tab. For assistive
// technology it is a radio group with one radio button per tab.
class FactsPaneTabStrip final : public QWidget {
  Q_OBJECT

 public:
  FactsPaneTabStrip(const QString& label, Appearance appearance, QWidget* parent = nullptr);

  void show(const QStringList& words, int selected);
  std::function<void(int)> choose;

  int selected() const { return selected_; }
  const QStringList& words() const { return words_; }
  // The rectangle of the tab at a position, mirrored in a right-to-left layout.
  QRect third(int position) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect row() const;
  Appearance appearance_;
  QStringList words_;
  int selected_ = -1;
};

}  // namespace tallowmere::app
