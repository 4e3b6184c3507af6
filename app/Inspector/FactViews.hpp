#pragma once

#include <QLabel>
#include <QWidget>

#include "core/Appearance/Colour.hpp"
#include "core/Appearance/Palette.hpp"

class QVBoxLayout;

namespace tallowmere::app {

// The three pieces every inspector fact is built from. They take finished words and decide only
// fonts, colours and spacing; outside words are always plain text.

// A centred secondary sentence standing in for content that is not there; it takes the height it
// is offered and sits in its middle.
class InspectorLine final : public QWidget {
  Q_OBJECT

 public:
  InspectorLine(const QString& words, Appearance appearance, QWidget* parent = nullptr);
  QString words() const;

 private:
  QLabel* words_;
};

// A headed block of facts with a hairline under it unless it is the last of its column.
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

// One label and its value: the label at its natural size, the value wrapping right-aligned in
// what is left.
class FactRow final : public QWidget {
  Q_OBJECT

 public:
  FactRow(const QString& label, const QString& value, const PaletteColour& colour, Appearance appearance,
          QWidget* parent = nullptr);
  QString value() const { return value_->text(); }

 private:
  QLabel* value_;
};

// A plain-text label in the callout style and a palette colour, wrapping unless told otherwise.
QLabel* factWords(const QString& words, const PaletteColour& colour, Appearance appearance, QWidget* parent,
                  bool wraps = true);

}  // namespace tallowmere::app
