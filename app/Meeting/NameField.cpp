/*
 * Edits a name in place while the model, not the field, holds the rename. Gaining focus begins it,
 * typing goes into its text, and Return or losing focus applies it; refresh brings text, focus and
 * width back into line with the model. Focus events and refresh can set each other off, so both
 * ask editing() first.
 */
#include "app/Meeting/NameField.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/FieldSelection.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingText.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;

NameField::NameField(MeetingViewContext context, QWidget* parent) : HoverTracking(parent), context_(context) {
  setFrame(false);
  setFont(Typography::body());
  setMinimumSize(60, 22);
  setAccessibleName(qText(context_.strings.words(L10n::renameLabel)));
  setAttribute(Qt::WA_Hover);
  // Gaining focus starts a rename, so the field takes it by click only and Tab passes over it.
  setFocusPolicy(Qt::ClickFocus);
  setStyleSheet("QLineEdit { background: transparent; padding: 0 4px; }");
  setColour(this, Palette::label, context_.appearance, QPalette::Text);
  // textEdited comes from typing and not from setText, so putting the name back here does not call
  // this again.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Only the model's rename text is edited; typing outside a rename is dropped.
    if (editing())
      context_.meeting.rename().setRenameText(text.toStdString());
    else
      setText(qText(row_.name));
  });
}

bool NameField::editing() const { return context_.meeting.rename().renaming() == row_.id; }

// row_ is set first because editing() compares the model's rename with its id.
void NameField::refresh(const MeetingModel::Row& row) {
  row_ = row;
  setObjectName(qText("meeting.name." + row.id.text()));
  const bool nowEditing = editing();
  const auto shown = qText(nowEditing ? context_.meeting.rename().renameText() : row.name);
  // setText moves the cursor to the end, so an unchanged text is left alone; otherwise a refresh
  // would disturb typing.
  if (text() != shown) setText(shown);
  if (nowEditing != wasEditing_) {
    // Recorded before the focus changes, since setFocus and clearFocus can run the focus handlers
    // at once.
    wasEditing_ = nowEditing;
    if (nowEditing && !hasFocus()) {
      setFocus(Qt::OtherFocusReason);
      FieldSelection::settle(this, FieldSelection::Wanted::all);
    } else if (!nowEditing && hasFocus()) {
      clearFocus();
    }
    // From the start, a name too long for the field shows its beginning.
    if (!nowEditing) setCursorPosition(0);
  }
  const bool duplicate = nowEditing && context_.meeting.rename().renameIsDuplicate();
  MeetingDrawing::setToolTip(
      this, duplicate
                ? context_.strings.fill(
                      L10n::duplicateFormat,
                      {L10n::Argument::text("name", MeetingText::trimmed(context_.meeting.rename().renameText()))})
                : row.name);
  // While not edited, the field hugs the name.
  const int hug = fontMetrics().horizontalAdvance(qText(row.name)) + 14;
  // A name 80 pixels wide gives 94, the style's padding taking 8 of the 14 added; one of 30 gives
  // 44, raised to 60.
  setMaximumWidth(nowEditing ? QWIDGETSIZE_MAX : std::max(60, hug));
  update();
}

void NameField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (!editing()) {
    context_.meeting.rename().beginRename(row_.id);
    FieldSelection::settle(this, FieldSelection::Wanted::all);
  }
}

// A rename already ended by Return or Escape is not applied again here.
void NameField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (editing()) context_.meeting.rename().keepRename();
}

void NameField::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && editing()) {
    context_.meeting.rename().keepRename();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    if (editing()) {
      context_.meeting.rename().cancelRename();
      event->accept();
    } else {
      // Ignored, the key goes on to the parent widget.
      event->ignore();
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// The ground is painted first and the text over it. The inner block ends the painter before
// QLineEdit opens its own on the same widget.
void NameField::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto look = context_.appearance;
    const bool nowEditing = editing();
    const bool duplicate = nowEditing && context_.meeting.rename().renameIsDuplicate();
    // Inset by half the ring's width of 3, so the ring is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (duplicate) {
      painter.setPen(QPen(qColour(Palette::duplicateRing, look), 3));
      painter.drawRoundedRect(box, 4, 4);
    }
    painter.setBrush(nowEditing   ? qColour(Palette::cardFill, look)
                     : hovering() ? qColour(Palette::nameHoverTint, look)
                                  : QColor(Qt::transparent));
    painter.setPen(nowEditing ? QPen(qColour(duplicate ? Palette::duplicateOutline : Palette::separator, look), 1)
                              : Qt::NoPen);
    painter.drawRoundedRect(box, 4, 4);
  }
  QLineEdit::paintEvent(event);
}

}  // namespace tallowmere::app
