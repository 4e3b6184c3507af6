#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

class RecordsListModel;

// Draws the items of the records list: a record's row (title, people line, length and state,
// date, the needs-you dot and a progress bar) on its selection or hover ground, and a day's
// heading with its hairline. Heights come from the fonts and the row's kind only, so laying out
// thousands of rows reads no texts; the texts are worked out when a row is first drawn.
class RecordRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  RecordRowDelegate(const RecordsListModel& model, Appearance appearance, QObject* parent = nullptr);

  void setAppearance(Appearance appearance) { appearance_ = appearance; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, int index) const;
  void paintHeading(QPainter& painter, const QRect& rect, int index) const;

  const RecordsListModel& model_;
  Appearance appearance_;
  QFont title_, callout_, subheadline_, headingDay_;
  int titleHeight_ = 0, lineHeight_ = 0, headingHeight_ = 0;
};

}  // namespace tallowmere::app
