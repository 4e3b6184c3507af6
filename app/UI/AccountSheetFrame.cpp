/*
 * Lays out an account sheet as one column: a tight group of heading and hint, then the pieces the
 * sheet adds. The width is fixed, and the height is always worked out from the column at that
 * width, so wrapped text decides how tall the sheet is.
 */
#include "app/UI/AccountSheetFrame.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

AccountSheetFrame::AccountSheetFrame(const QString& heading, std::optional<QString> hint, Appearance appearance,
                                     QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), heading_(new QLabel(this)), hint_(new QLabel(this)) {
  setObjectName("account.sheet");
  setFixedWidth(sheetWidth);
  setAutoFillBackground(true);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);

  // A layout of its own, so heading and hint stand 4 apart while the pieces of the column stand 12
  // apart.
  top_ = new QVBoxLayout;
  auto* top = top_;
  top->setSpacing(4);
  top->setContentsMargins(0, 0, 0, 0);
  heading_->setTextFormat(Qt::PlainText);
  heading_->setText(heading);
  heading_->setWordWrap(true);
  heading_->setFont(Typography::weighted(Typography::body(), QFont::DemiBold));
  heading_->setAccessibleDescription("heading");
  top->addWidget(heading_);
  hint_->setTextFormat(Qt::PlainText);
  hint_->setWordWrap(true);
  hint_->setFont(Typography::callout());
  top->addWidget(hint_);
  column_->addLayout(top);
  setHint(std::move(hint));
  setLook(appearance);
}

void AccountSheetFrame::add(QWidget* piece, Qt::Alignment alignment) { column_->addWidget(piece, 0, alignment); }

void AccountSheetFrame::setHint(std::optional<QString> hint) {
  hint_->setText(hint.value_or(QString{}));
  // A hidden label takes no room, so without a hint the content moves up under the heading.
  hint_->setVisible(hint.has_value());
  // The heading's own layout keeps a measured height; a new hint must be measured afresh.
  top_->invalidate();
}

void AccountSheetFrame::setLook(Appearance appearance) {
  auto palette = this->palette();
  palette.setColor(QPalette::Window, qColour(Palette::windowBackground, appearance));
  palette.setColor(QPalette::WindowText, qColour(Palette::label, appearance));
  setPalette(palette);
  setWordsColour(hint_, qColour(Palette::cardSecondaryText, appearance));
}

// The width asked about is ignored, since the sheet only ever has one. Wrapped text has 480 - 2 *
// 16 = 448 to fill.
int AccountSheetFrame::heightForWidth(int) const { return column_->heightForWidth(sheetWidth); }

QSize AccountSheetFrame::sizeHint() const { return {sheetWidth, heightForWidth(sheetWidth)}; }

}  // namespace tallowmere::app
