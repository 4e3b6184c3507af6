#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

namespace tallowmere::app {

// The words of one turn laid out in their column: the run-in speaker name (when the turn opens a
// run), one space, then the words, wrapped at the column's width with the transcript's line
// spacing. The name is part of the same layout, so the words flow after it and wrap under it,
// and a caret offset counts the name, the space and the words together.
class TurnTextLayout {
 public:
  static constexpr double lineSpacing = 7.5;

  TurnTextLayout(const QString& name, const QString& words, double width);

  double height() const { return height_; }
  // Where the words begin in the laid-out text: the name's length and one space, or 0.
  int wordsOffset() const { return wordsOffset_; }
  int length() const { return static_cast<int>(layout_->text().size()); }
  const QTextLayout& layout() const { return *layout_; }
  // The place of the character at `offset` (clamped into the text): x at its left edge, y at the
  // top of its line, the line's height without the spacing below it; none for an empty text.
  std::optional<QRectF> place(int offset) const;
  // The character offset nearest a point in the layout's own coordinates.
  int offsetAt(QPointF point) const;

 private:
  std::unique_ptr<QTextLayout> layout_;
  int wordsOffset_ = 0;
  double height_ = 0;
};

}  // namespace tallowmere::app
