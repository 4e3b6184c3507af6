#pragma once

#include <QMenu>

#include "app/Limit/LimitView.hpp"

namespace tallowmere::app {

// The parts of the limit view that tests press and read and the program never asks the view for.
// The view names this class its friend, so that its public face is what the program uses.
class LimitViewParts {
 public:
  explicit LimitViewParts(const LimitView& view) : view_(view) {}
  // The menu of lengths to keep recording for.
  QMenu* lengthsMenu() const { return view_.menu_; }

 private:
  const LimitView& view_;
};

inline LimitViewParts partsOf(const LimitView& view) { return LimitViewParts(view); }

}  // namespace tallowmere::app
