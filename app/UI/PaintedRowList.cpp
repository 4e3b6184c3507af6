/*
 * Changes only settings of the view itself, leaving its model and delegate alone.
 */
#include "app/UI/PaintedRowList.hpp"

#include <QListView>

namespace tallowmere::app {

void makePaintedRowList(QListView& list) {
  list.setFrameShape(QFrame::NoFrame);
  list.setSelectionMode(QAbstractItemView::NoSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, move events arrive only while a mouse button is held.
  list.setMouseTracking(true);
}

}  // namespace tallowmere::app
