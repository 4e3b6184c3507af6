/*
 * Shows one voice as a line of words that can give way to a naming field. The voice is copied at
 * construction and does not change afterwards, so field_ is the state that decides how the row
 * behaves: while it is set, hover paint, focus and opening are all off, as they are throughout for
 * the person's own voice. Clicks and Return both end in the open callback, if one is set.
 */
#include "app/FactsPane/VoiceLineRow.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

VoiceLineRow::VoiceLineRow(const VoiceLine& voice, const QString& words, const QString& hint, Appearance appearance,
                           QWidget* parent)
    : HoverTracking(parent), voice_(voice), appearance_(appearance) {
  setObjectName(QString("library.pane.voice.%1").arg(voice.number));
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(4, 2, 4, 2);
  words_ = plainTextLabel(words, Typography::callout(), this, false);
  setWordsColour(words_, qColour(Palette::label, appearance));
  line->addWidget(words_, 1);
  setAccessibleName(words);
  // The person's own voice is theirs already: it names nothing and takes no focus.
  if (!voice.isUser) {
    // Qt tooltips can interpret markup, so the hint is escaped there; the accessible description
    // takes it as it is.
    setToolTip(hint.toHtmlEscaped());
    setAccessibleDescription(hint);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }
  setMouseTracking(true);
}

QString VoiceLineRow::words() const { return words_->text(); }

// Null restores the words. A field let go is neither deleted nor hidden here.
void VoiceLineRow::holdField(QWidget* field) {
  if (field == field_) return;
  auto* line = static_cast<QHBoxLayout*>(layout());
  if (field_) line->removeWidget(field_);
  field_ = field;
  if (field_) {
    field_->setParent(this);
    line->insertWidget(0, field_, 1);
    field_->show();
  }
  words_->setVisible(!field_);
  // The condition groups as (field_ or isUser), so the person's own voice stays out of the focus
  // order even after a field is let go.
  setFocusPolicy(field_ || voice_.isUser ? Qt::NoFocus : Qt::StrongFocus);
}

void VoiceLineRow::paintEvent(QPaintEvent*) {
  if (!hovering() || voice_.isUser || field_) return;
  QPainter(this).fillRect(rect(), qColour(Palette::libraryHover, appearance_));
}

void VoiceLineRow::mousePressEvent(QMouseEvent* event) {
  // Accepted for every button, even when nothing opens, so the press does not travel on to the
  // parent widget.
  event->accept();
  if (event->button() == Qt::LeftButton && !voice_.isUser && !field_ && open) open();
}

void VoiceLineRow::keyPressEvent(QKeyEvent* event) {
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Qt passes a key the field ignores up to its parent, so the field_ test keeps Return during
  // naming from opening it again.
  if (!isReturn || voice_.isUser || field_ || !open) return QWidget::keyPressEvent(event);
  open();
}

void VoiceLineRow::hoverChanged() { emit hovered(hovering()); }

}  // namespace tallowmere::app
