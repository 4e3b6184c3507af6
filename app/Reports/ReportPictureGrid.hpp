#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/Reports/ReportKit.hpp"
#include "base/UUID.hpp"

class QPushButton;

namespace tallowmere::app::reports {

class ReportThumbnails;

// The grid of the draft's pictures, four to a row in the draft's order. Each cell ("report.picture",
// read by its picture's name) shows the picture's box, the name under it, shortened in the middle,
// and the round remove mark over the box's corner. The grid draws every cell from one picture of
// them all, made again only when a picture, a name or the keyboard's place among the marks changes,
// so a redraw copies that one picture: ten boxes, names and marks drawn each by a widget of its own
// at every redraw were most of the pictures section's redraw. The cells and marks stay widgets that
// draw nothing themselves, so that a mark can be pressed, reached with the keyboard and read, and a
// cell read by its picture's name.
class ReportPictureGrid final : public QWidget {
 public:
  struct Picture {
    base::UUID id;
    QString name;
  };

  ReportPictureGrid(const ReportThumbnails& thumbnails, const Look& look, QWidget* parent = nullptr);
  // Shows these pictures in this order; a picture shown before keeps its cell.
  void showPictures(const std::vector<Picture>& pictures);
  // Whether the marks take pictures out (not once the report was sent).
  void setRemovable(bool removable);
  // Called with a picture's id when its mark is pressed.
  std::function<void(const base::UUID&)> remove;

  static constexpr int columns = 4;  // (the form's 480 points less the drop area's margins) / (92 + 8)
  static constexpr int spacing = 8;
  static constexpr int nameGap = 2;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown {
    base::UUID id;
    QString name;
    QWidget* cell;
    QPushButton* mark;
  };
  // What the kept picture shows of a cell.
  struct Drawn {
    base::UUID id;
    qint64 picture;
    bool focused;
  };

  QWidget* makeCell(const Picture& picture);
  int cellHeight() const;
  QPoint cellPlace(std::size_t index) const;
  bool drawnIsCurrent(qreal ratio) const;
  void draw(qreal ratio);
  void drawCell(QPainter& painter, const Shown& shown, QPoint at);

  const ReportThumbnails& thumbnails_;
  Look look_;
  QFont nameFont_;
  QColor fill_;
  QColor well_;
  QColor nameColour_;
  QColor markColour_;
  QColor discColour_;
  bool removable_ = true;
  std::vector<Shown> shown_;
  QPixmap drawn_;
  std::vector<Drawn> drawnCells_;
};

}  // namespace tallowmere::app::reports
