#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/Images/ThumbnailCache.hpp"
#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

class RecordsListModel;
class ThumbnailSource;

// Draws the items of the records list: a record's row (title, people line, length and state,
// date, the needs-you dot and a progress bar) on its selection or hover ground, and a day's
// heading with its hairline; a record with images shows up to three of them stacked at its bottom
// trailing corner. Heights come from the fonts and the row's kind only, so laying out thousands of
// rows reads no texts; the texts are worked out when a row is first drawn. A stack draws what the
// thumbnail cache holds, each missing picture's ground meanwhile, and asks for the missing ones
// after the paint (`ThumbnailSource`): nothing is read, decoded or started while a row is drawn.
class RecordRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  RecordRowDelegate(const RecordsListModel& model, Appearance appearance, QObject* parent = nullptr,
                    ThumbnailCache& pictures = ThumbnailCache::shared());

  void setAppearance(Appearance appearance) { appearance_ = appearance; }
  // The width the hovered row's pill takes from its trailing edge: the title and the date of that
  // row stand clear of it.
  void setPillRoom(int width) { pillRoom_ = width; }
  // Where a row's words end, as the row is drawn.
  int wordsRight(const QRect& row, bool hovered) const;
  // The lines under a row's title as they are drawn: each line's place and its words, cut to fit.
  // A people line that does not fit beside the date takes the line's whole width and the date
  // moves down beside the meta line, so the names and the voices to name are read whole.
  struct BodyLines {
    QRect people;
    QString peopleWords;  // empty for a row without a people line
    QRect meta;
    QString metaWords;
    QRect date;
  };
  BodyLines bodyLines(const QRect& row, int index, bool hovered) const;
  // Where a row's image stack stands, as the row is drawn; empty for a row without images.
  QRect stackRect(const QRect& row, int index) const;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 signals:
  // Told when a stack's picture arrived, so the rows can be drawn again.
  void pictureArrived();

 private:
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, int index) const;
  void paintHeading(QPainter& painter, const QRect& rect, int index) const;
  void paintStack(QPainter& painter, const QRect& place, const std::vector<std::filesystem::path>& files) const;

  const RecordsListModel& model_;
  Appearance appearance_;
  QFont title_, callout_, subheadline_, headingDay_;
  int titleHeight_ = 0, lineHeight_ = 0, headingHeight_ = 0;
  int pillRoom_ = 0;
  ThumbnailSource* pictures_;
};

}  // namespace tallowmere::app
