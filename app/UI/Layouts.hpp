#pragma once

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace tallowmere::app {

// The windows' rows and columns, each made in one line with the gap between its items and the
// space around them (none unless given), so that a layout's measures read where it is made.

// A column or row that lays out `owner`.
QVBoxLayout* columnOn(QWidget* owner, int spacing, QMargins margins = {});
QHBoxLayout* rowOn(QWidget* owner, int spacing, QMargins margins = {});

// A column or row to be put inside another layout. Its margins stay the toolkit's unless given:
// a nested layout keeps none, one later set on a widget gets the style's.
QVBoxLayout* innerColumn(int spacing);
QVBoxLayout* innerColumn(int spacing, QMargins margins);
QHBoxLayout* innerRow(int spacing);
QHBoxLayout* innerRow(int spacing, QMargins margins);

// A new plain widget and the row or column that lays it out, for a line or block of a window:
// `auto [line, row] = rowWidget(10);` (the widget first, then its layout).
template <typename Layout>
struct LaidOutWidget {
  QWidget* widget;
  Layout* layout;
};
LaidOutWidget<QHBoxLayout> rowWidget(int spacing, QMargins margins = {}, QWidget* parent = nullptr);
LaidOutWidget<QVBoxLayout> columnWidget(int spacing, QMargins margins = {}, QWidget* parent = nullptr);

}  // namespace tallowmere::app
