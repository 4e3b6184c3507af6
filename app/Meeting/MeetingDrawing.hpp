#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QString>
#include <string>

#include "app/UI/QtText.hpp"
#include "core/Appearance/Palette.hpp"

class QPainter;

// The small drawing helpers the meeting window's views share: plain-text labels in palette
// colours, updates that touch a widget only when its value changed, a rounded ground with an
// optional (dashed) border, and the few glyphs the window draws itself.
namespace tallowmere::app::MeetingDrawing {

using app::qText;

// A label that shows its words as plain text, never as markup (names and titles come from people).
QLabel* plainLabel(QWidget* parent, const QFont& font, const PaletteColour& colour, Appearance appearance,
                   const char* objectName = nullptr);
void setColour(QWidget* widget, const PaletteColour& colour, Appearance appearance,
               QPalette::ColorRole role = QPalette::WindowText);
void setToolTip(QWidget* widget, const std::string& words);  // escaped: a tooltip reads markup

// A rounded rectangle behind a widget's content: a fill, and a border drawn inside its edge.
class RoundedGround : public QFrame {
 public:
  struct Look {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 1;
    bool dashed = false;
    double radius = 6;
    bool operator==(const Look&) const = default;
  };
  explicit RoundedGround(QWidget* parent = nullptr) : QFrame(parent) {}
  void setLook(const Look& look);
  const Look& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

enum class Glyph { chevronDown, chevronForward, xmark, xmarkCircle, checkmarkCircle, personWave, camera, magnifier };
void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);

// A glyph on its own, as a small widget of a fixed size.
class GlyphView : public QWidget {
 public:
  GlyphView(Glyph glyph, QSize size, QColor colour, QWidget* parent = nullptr);
  void setGlyph(Glyph glyph);
  void setGlyphColour(QColor colour);
  Glyph glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  QColor colour_;
  QImage layer_;
  Glyph layerGlyph_ = Glyph::xmark;
  QColor layerColour_;
};

}  // namespace tallowmere::app::MeetingDrawing
