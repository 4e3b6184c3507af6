#pragma once

#include <string>

class QWidget;

namespace tallowmere::app {

// Hands a sentence to the desktop's screen reader (through Qt's accessibility bridge to AT-SPI):
// the sentence becomes the accessible description of `speaker`, which then raises an alert, so a
// reader that follows alerts speaks it even while the keyboard stays elsewhere. Nothing is
// shown; without a running screen reader the bridge drops it. Main thread only.
void announce(QWidget& speaker, const std::string& sentence);

}  // namespace tallowmere::app
