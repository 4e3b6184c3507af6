#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/Record/Naming/SuggestionRows.hpp"
#include "app/UI/PaintedAccessibility.hpp"
#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The card of names that floats by the naming field: it draws the rows it is given, the
// highlighted one filled, and runs `choose` or `notParticipant` for the row clicked. It is as
// tall as its rows unless its host gives it less; then the wheel scrolls it and the highlight
// is kept in view. It takes no focus: the keys stay with the field. A screen reader meets the
// card as a list and each row as an element of its own: a name with its note, chosen by pressing.
class NameSuggestionList final : public QWidget, public PaintedAccessibility {
  Q_OBJECT

 public:
  static constexpr int cardWidth = 236;

  NameSuggestionList(Appearance appearance, QWidget* parent = nullptr);

  void setAppearance(Appearance appearance);
  void showRows(std::vector<SuggestionRow> rows);
  const std::vector<SuggestionRow>& rows() const { return rows_; }
  // The height of all rows with the card's room above and below.
  int naturalHeight() const;
  // Where a row lies in the card, scrolling taken into account.
  QRectF rowRect(std::size_t row) const;

  std::function<void(const NameSuggestion&)> choose;
  std::function<void()> notParticipant;
  QString spokenName;  // the card's own name for screen readers

  std::optional<AccessiblePart> accessibleSelf() const override;
  std::vector<AccessiblePart> accessibleParts() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double rowHeight(const SuggestionRow& row) const;
  double rowTop(std::size_t row) const;
  void keepHighlightInView();

  Appearance appearance_;
  std::vector<SuggestionRow> rows_;
  double offset_ = 0;
};

}  // namespace tallowmere::app
