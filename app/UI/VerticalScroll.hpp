#pragma once

class QScrollArea;
class QWidget;

namespace tallowmere::app {

// A scroll area without a frame that scrolls only up and down: its content is as wide as the
// area, so rows wrap or elide rather than reach past the right edge.
QScrollArea* verticalScroll(QWidget* parent = nullptr);
// The same for a view that is itself such a scroll area.
void makeVerticalScroll(QScrollArea& area);

}  // namespace tallowmere::app
