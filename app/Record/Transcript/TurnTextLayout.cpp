/*
 * Lays out a turn's text once, in the constructor, and then answers questions about the finished
 * layout: where a character sits and which character a point hits. All offsets count from the
 * start of the joined text, name included.
 */
#include "app/Record/Transcript/TurnTextLayout.hpp"

#include <QTextLine>
#include <algorithm>

#include "app/UI/Typography.hpp"

namespace tallowmere::app {

TurnTextLayout::TurnTextLayout(const QString& name, const QString& words, double width) {
  const QString text = name.isEmpty() ? words : name + QLatin1Char(' ') + words;
  wordsOffset_ = name.isEmpty() ? 0 : static_cast<int>(name.size()) + 1;
  layout_ = std::make_unique<QTextLayout>(text, Typography::title3());
  if (!name.isEmpty()) {
    QTextLayout::FormatRange nameRange;
    nameRange.start = 0;
    nameRange.length = static_cast<int>(name.size());
    nameRange.format.setFont(Typography::libraryWordsNameFont());
    layout_->setFormats({nameRange});
  }
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  layout_->beginLayout();
  double y = 0;
  for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
    line.setLineWidth(std::max(1.0, width));
    if (y > 0) y += lineSpacing;
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout_->endLayout();
  height_ = std::max(y, 1.0);
}

std::optional<QRectF> TurnTextLayout::place(int offset) const {
  if (length() == 0 || layout_->lineCount() == 0) return std::nullopt;
  // A caret just past the last character gets that character's place.
  offset = std::clamp(offset, 0, length() - 1);
  const QTextLine line = layout_->lineForTextPosition(offset);
  if (!line.isValid()) return std::nullopt;
  return QRectF(line.cursorToX(offset), line.y(), 0, line.height());
}

int TurnTextLayout::offsetAt(QPointF point) const {
  for (int n = 0; n < layout_->lineCount(); ++n) {
    const QTextLine line = layout_->lineAt(n);
    // The gap under a line counts as part of it, and the last line takes every point further down.
    if (point.y() < line.y() + line.height() + lineSpacing || n + 1 == layout_->lineCount())
      return line.xToCursor(point.x());
  }
  return 0;
}

}  // namespace tallowmere::app
