#pragma once

class QProgressBar;
class QWidget;

namespace tallowmere::app {

// A bar that only moves, for work whose end is not known (reading, sending, checking), drawn in
// `width` by `height` without words.
QProgressBar* busyBar(int width, int height, QWidget* parent = nullptr);

}  // namespace tallowmere::app
