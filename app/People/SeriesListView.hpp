#pragma once

#include <QListView>
#include <optional>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"

namespace tallowmere {
class PeopleModel;
}

namespace tallowmere::app {

class SeriesListModel;

// The series screen's list: each row is the series' name over whom it was held with, and at its
// right the last day over the records link and the length, on the selection or hover ground. A
// click selects the series; a click on the records link shows its records (without selecting).
class SeriesListView final : public QListView {
  Q_OBJECT

 public:
  SeriesListView(PeopleModel& model, SeriesListModel& rows, Appearance appearance, QWidget* parent = nullptr);

  // Whether the point of the viewport is on that row's records link.
  bool onRecordsLink(int row, const QPoint& at) const;
  std::optional<base::UUID> selected;
  int hoverRow = -1;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PeopleModel& model_;
  SeriesListModel& rows_;
};

}  // namespace tallowmere::app
