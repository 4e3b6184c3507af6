#pragma once

#include <QFrame>

#include "app/Settings/SettingsKit.hpp"

class QVBoxLayout;

namespace tallowmere::app::settings {

// The rounded card that groups rows: 12 points in from the sides and `verticalPadding` from the top
// and bottom (rows that bring their own padding pass 0), on the card colour with a hairline edge.
class SettingsCard : public QFrame {
 public:
  SettingsCard(const Look& look, int verticalPadding, QWidget* parent = nullptr);

  QVBoxLayout& rows() { return *rows_; }
  void addRow(QWidget* row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_, edge_;
  QVBoxLayout* rows_;
};

// A row with its label in a column at least 110 points wide, then its control.
QWidget* formRow(const Look& look, const QString& label, QWidget* control);

// A row at least 40 points high, for the rows of a card.
void atLeastRowHigh(QWidget* row);

}  // namespace tallowmere::app::settings
