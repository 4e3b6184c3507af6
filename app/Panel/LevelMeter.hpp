#pragma once

#include <QWidget>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// A thin bar drawing a fraction from 0 to 1 over its track: the sound level of a source, or
// (in the accent colour) the progress of some work. Values outside 0...1 are clamped. Setting
// an equal value repaints nothing; painting allocates nothing.
class LevelMeter : public QWidget {
 public:
  enum class Kind { level, progress };
  explicit LevelMeter(Kind kind, Appearance appearance, QWidget* parent = nullptr);

  void setValue(double value);
  double value() const { return value_; }
  // The width of the filled part for the current size, in pixels.
  int filledWidth() const;
  QSize sizeHint() const override { return {100, 3}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Kind kind_;
  Appearance appearance_;
  double value_ = 0;
};

}  // namespace tallowmere::app
