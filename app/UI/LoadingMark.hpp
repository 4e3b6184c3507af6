#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/Localization/Strings.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

// The activity mark: two faces that change shape along the loading sequence. The shape comes from
// the clock, not from when the mark appeared, so every mark on screen shows the same shape at the
// same moment. With reduced motion it draws the sequence's first shape and never moves.
class LoadingMark : public QWidget {
  // The tests' way to its parts (app/UI/tests/UIParts.hpp).
  friend class LoadingMarkParts;

 public:
  // Seconds since 2001-01-01 00:00 UTC.
  using Clock = std::function<double()>;
  static double secondsSinceReferenceDate();

  LoadingMark(const L10n::Strings& strings, double size, platform::DesktopLook look, QWidget* parent = nullptr,
              Clock clock = secondsSinceReferenceDate);

  void setLook(platform::DesktopLook look);
  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateAnimation();

  int side_;
  platform::DesktopLook look_;
  Clock clock_;
  QTimer frames_;
};

}  // namespace tallowmere::app
