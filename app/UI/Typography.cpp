/*
 * Derives every style from the application's font at the moment of the call. Nothing is cached, so
 * a changed desktop font reaches the next call, while fonts already handed out stay as they were.
 */
#include "app/UI/Typography.hpp"

#include <QApplication>
#include <QFontDatabase>

namespace tallowmere::app::Typography {
namespace {

// A font has its size in points or in pixels, and the unset one reads -1. Pixel sizes are whole,
// so they are rounded: 15 at 0.85 is 12.75 and becomes 13.
QFont scaled(QFont font, double factor) {
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * factor);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(int(font.pixelSize() * factor + 0.5));
  }
  return font;
}

QFont general(double factor) { return scaled(QApplication::font(), factor); }

QFont fixedAt(double factor) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The family comes from the fixed font, the size from the general one. A general font sized in
  // pixels gives -1 here, which setPointSizeF does not accept.
  if (const auto size = general(factor).pointSizeF(); size > 0) font.setPointSizeF(size);
  font.setStyleHint(QFont::Monospace);
  return font;
}

}  // namespace

QFont weighted(QFont font, QFont::Weight weight) {
  font.setWeight(weight);
  return font;
}

QFont body() { return general(1.0); }
QFont callout() { return general(0.94); }
QFont footnote() { return general(0.85); }
QFont subheadline() { return general(0.92); }
QFont title3() { return general(1.2); }
QFont title2() { return general(1.35); }
QFont caption() { return general(0.8); }

QFont libraryWordsNameFont() { return weighted(title3(), QFont::DemiBold); }
QFont speakerFieldFont() { return weighted(body(), QFont::Medium); }
QFont acknowledgementsText() { return fixedAt(0.85); }
QFont fixedWidthFont() { return fixedAt(0.92); }
QFont menuBarTitle() { return fixedAt(1.0); }

}  // namespace tallowmere::app::Typography
