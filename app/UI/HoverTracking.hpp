#pragma once

#include <QEnterEvent>
#include <QEvent>

namespace tallowmere::app {

// A widget that knows whether the pointer is over it and repaints when that changes. A widget
// whose hover shows more than its own face (a tip, buttons at the end of a row, a listener that
// follows it) does that in `hoverChanged`, which runs before the repaint is asked for.
template <typename Base>
class HoverTracking : public Base {
 public:
  using Base::Base;

  bool hovering() const { return hovering_; }

 protected:
  virtual void hoverChanged() {}

  void enterEvent(QEnterEvent* event) override {
    setHovering(true);
    Base::enterEvent(event);
  }

  void leaveEvent(QEvent* event) override {
    setHovering(false);
    Base::leaveEvent(event);
  }

 private:
  void setHovering(bool hovering) {
    hovering_ = hovering;
    hoverChanged();
    this->update();
  }

  bool hovering_ = false;
};

}  // namespace tallowmere::app
