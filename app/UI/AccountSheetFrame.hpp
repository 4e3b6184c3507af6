#pragma once

#include <QWidget>
#include <optional>

#include "core/Appearance/Colour.hpp"

class QLabel;
class QVBoxLayout;

namespace tallowmere::app {

// The frame of every account sheet: the heading, an optional hint under it, then the sheet's own
// content, 16 points in from every edge. Always 480 points wide; as tall as its content, so long
// hints and refusals grow the sheet rather than being cut.
class AccountSheetFrame : public QWidget {
 public:
  static constexpr int sheetWidth = 480;

  AccountSheetFrame(const QString& heading, std::optional<QString> hint, Appearance appearance,
                    QWidget* parent = nullptr);

  // Adds a piece of the content below what is there, 12 points apart.
  void add(QWidget* piece, Qt::Alignment alignment = {});
  void setHint(std::optional<QString> hint);
  void setLook(Appearance appearance);

  QLabel& heading() { return *heading_; }
  QLabel& hint() { return *hint_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  QVBoxLayout* column_;
  QVBoxLayout* top_;
  QLabel* heading_;
  QLabel* hint_;
};

}  // namespace tallowmere::app
