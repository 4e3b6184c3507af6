/*
 * Builds the strip above a list screen: the back button on the first line, then the title at the
 * left and a short text at the right on a shared baseline. The colours are fixed when it is built,
 * from the given appearance. The right-hand text starts empty and is filled by the owner through
 * setHead, while clicks leave through the goBack callback.
 */
#include "app/People/ScreenHead.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

ScreenHead::ScreenHead(const QString& back, const QString& title, const QString& headID, Appearance appearance,
                       QWidget* parent)
    : QWidget(parent) {
  const QString secondary = QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name());
  auto* column = columnOn(this, 2, {24, 8, 24, 8});
  back_ = new QPushButton(QStringLiteral("‹ ") + back, this);
  back_->setObjectName("library.screen.back");
  back_->setFlat(true);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setFont(Typography::callout());
  back_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; " + secondary + " }");
  // The callback is looked up at each click, so the owner may set goBack after construction, and a
  // click before that does nothing.
  connect(back_, &QPushButton::clicked, this, [this] {
    if (goBack) goBack();
  });
  column->addWidget(back_, 0, Qt::AlignLeft);

  auto* row = new QHBoxLayout;
  auto* heading = new QLabel(title, this);
  // Without this, QLabel guesses the format and could render a title with tags in it as rich text.
  heading->setTextFormat(Qt::PlainText);
  QFont serif = Typography::weighted(Typography::title2(), QFont::DemiBold);
  serif.setStyleHint(QFont::Serif);
  serif.setFamilies({QStringLiteral("serif")});
  heading->setFont(serif);
  heading->setStyleSheet(QString("color: %1;").arg(qColour(Palette::label, appearance).name()));
  heading->setAccessibleDescription(title);
  head_ = plainTextLabel({}, Typography::callout(), this, false);
  head_->setObjectName(headID);
  head_->setStyleSheet(secondary);
  row->addWidget(heading, 0, Qt::AlignBaseline);
  row->addStretch(1);
  row->addWidget(head_, 0, Qt::AlignBaseline);
  column->addLayout(row);
}

void ScreenHead::setHead(const QString& head) {
  // An unchanged text is left alone, so an owner can call this on each refresh.
  if (head_->text() != head) head_->setText(head);
}

QString ScreenHead::head() const { return head_->text(); }

}  // namespace tallowmere::app
