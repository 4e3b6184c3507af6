#pragma once

class QListView;

namespace tallowmere::app {

// Sets up a list whose rows its delegate paints and whose core model keeps the selection: no
// frame, no selection or editing of the view's own, scrolled by the pixel and never sideways
// (rows fit the width), the pointer followed for the hover ground.
void makePaintedRowList(QListView& list);

}  // namespace tallowmere::app
