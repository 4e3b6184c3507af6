/*
 * A line edit of fixed size with a drawn glass icon and its colours taken from the palette once,
 * at construction. Typing is reported through the signals of QLineEdit itself, while text from the
 * model comes in through showText().
 */
#include "app/People/FindBox.hpp"

#include <QAction>
#include <QPainter>
#include <QPixmap>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

namespace {

// A magnifying glass in the secondary colour, drawn so no icon theme is needed.
QIcon findBoxGlass(const QColor& colour) {
  // The glass is drawn in the pixmap's own 28 by 28 pixels: a ring from 6 to 18 each way, then a
  // handle from its lower right edge to (22, 22).
  QPixmap glass(28, 28);
  glass.fill(Qt::transparent);
  QPainter painter(&glass);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(QRectF(6, 6, 12, 12));
  painter.drawLine(QPointF(16.5, 16.5), QPointF(22, 22));
  return QIcon(glass);
}

}  // namespace

FindBox::FindBox(const QString& prompt, const QString& identifier, Appearance appearance, QWidget* parent)
    : QLineEdit(parent) {
  setObjectName(identifier);
  setPlaceholderText(prompt);
  setAccessibleName(prompt);
  setFont(Typography::callout());
  setFixedSize(260, 26);
  addAction(findBoxGlass(qColour(Palette::librarySecondaryText, appearance)), QLineEdit::LeadingPosition);
  setStyleSheet(QString("QLineEdit { border: 1px solid %1; border-radius: 6px; background: %2; color: %3;"
                        " padding: 0 10px 0 2px; }")
                    .arg(qColour(Palette::libraryHairline, appearance).name(),
                         qColour(Palette::libraryCanvas, appearance).name(),
                         qColour(Palette::label, appearance).name()));
}

// Setting the same text again would move the cursor to the end and drop the selection, so equal
// text is left alone. setText() emits textChanged but not textEdited, so a listener to textEdited
// hears nothing of it.
void FindBox::showText(const QString& text) {
  if (this->text() != text) setText(text);
}

}  // namespace tallowmere::app
