#pragma once

class QColor;
class QFont;
class QLabel;
class QString;
class QWidget;

namespace tallowmere::app {

// A label of plain text (outside words never become markup) in `font`, wrapping onto further
// lines unless `wraps` is false.
QLabel* plainTextLabel(const QString& text, const QFont& font, QWidget* parent = nullptr, bool wraps = true);
// The same with its words in `colour`.
QLabel* plainTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr,
                       bool wraps = true);

// Gives the words a widget draws (its palette's window text) `colour`.
void setWordsColour(QWidget* widget, const QColor& colour);

}  // namespace tallowmere::app
