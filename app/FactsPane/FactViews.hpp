#pragma once

#include <QLabel>
#include <QWidget>

#include "core/Appearance/Colour.hpp"
#include "core/Appearance/Palette.hpp"

class QVBoxLayout;

namespace tallowmere::app {

// The widgets the facts pane's facts are made of. They are handed finished words and choose only
// fonts, colours and spacing; words that come from outside are always shown as plain text.

// One quiet sentence in place of facts there are none of (no record open, several chosen, nobody
// speaking), centred in whatever height the column gives it.
class FactsPaneLine final : public QWidget {
  Q_OBJECT

 public:
  FactsPaneLine(const QString& words, Appearance appearance, QWidget* parent = nullptr);
  QString words() const;

 private:
  QLabel* words_;
};

// A heading over a few facts, ruled off below unless it closes its column.
class FactsGroup final : public QWidget {
  Q_OBJECT

 public:
  FactsGroup(const QString& heading, bool last, Appearance appearance, QWidget* parent = nullptr);
  QVBoxLayout& rows() const { return *rows_; }
  void setLast(bool last);
  bool isLast() const { return last_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* rows_;
  QColor hairline_;
  bool last_;
};

// A label and its value on one line: the label never wraps; the value takes the rest of the
// width, right-aligned, and wraps when it must.
class FactRow final : public QWidget {
  Q_OBJECT

 public:
  FactRow(const QString& label, const QString& value, const PaletteColour& colour, Appearance appearance,
          QWidget* parent = nullptr);
  QString value() const { return value_->text(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The value wraps only when it does not fit beside its label: a wrapping label asks for the
  // height of two lines whatever its width, which left a blank line under a long one-line value.
  void fitValue();

  QLabel* name_;
  QLabel* value_;
};

// Plain words in the facts pane's body font and the given colour, wrapping unless asked not to.
QLabel* factWords(const QString& words, const PaletteColour& colour, Appearance appearance, QWidget* parent,
                  bool wraps = true);

}  // namespace tallowmere::app
